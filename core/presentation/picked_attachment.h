#pragma once

#include "core/services/platform/camera_image_picker.h"
#include "core/services/platform/file_picker.h"
#include "mobile_attachment_reader.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

/// A file chosen as an attachment, read within the attachment limit.
struct PickedAttachment
{
    QString path;
    /// The file's name without its folder.
    QString name;
    QByteArray bytes;
};

/// Asks `picker` for one file with `options` and reads it through `reader`; nothing when the
/// picker was cancelled. Fails with MobileAttachmentTooLargeException above the limit, and with
/// the platform's file failure when the file cannot be read.
[[nodiscard]] QCoro::Task<std::optional<PickedAttachment>>
pickAttachment(std::shared_ptr<FilePicker> picker, FilePickerOptions options,
               MobileAttachmentReader reader = MobileAttachmentReader());

/// Takes one photo with `camera` and reads it as `pickAttachment` reads a file; nothing when
/// the user cancelled. Fails with CameraUnavailableException without a usable camera.
[[nodiscard]] QCoro::Task<std::optional<PickedAttachment>>
takeAttachmentPhoto(std::shared_ptr<CameraImagePicker> camera, CameraCaptureOptions options,
                    MobileAttachmentReader reader = MobileAttachmentReader());
