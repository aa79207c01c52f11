/*
 * Turns a file pick or a camera shot into a path, a name and bytes. Both public functions wait for
 * a path, give nothing when there is none, and share readAttachment for the loading; exceptions
 * pass through to the awaiting caller.
 */
#include "picked_attachment.h"

#include <QFileInfo>

namespace {

QCoro::Task<PickedAttachment> readAttachment(QString path, MobileAttachmentReader reader)
{
    auto reading = reader.readPath(path);
    QByteArray bytes = co_await std::move(reading);
    co_return PickedAttachment{path, QFileInfo(path).fileName(), std::move(bytes)};
}

} // namespace

QCoro::Task<std::optional<PickedAttachment>>
pickAttachment(std::shared_ptr<FilePicker> picker, FilePickerOptions options, MobileAttachmentReader reader)
{
    // Only the first path is read below, so multiple selection is turned off whatever the caller
    // asked for.
    options.multiple = false;
    auto picking = picker->pickFiles(std::move(options));
    const QStringList paths = co_await std::move(picking);
    if (paths.isEmpty())
        co_return std::nullopt;
    auto reading = readAttachment(paths.front(), std::move(reader));
    co_return co_await std::move(reading);
}

QCoro::Task<std::optional<PickedAttachment>> takeAttachmentPhoto(std::shared_ptr<CameraImagePicker> camera,
                                                                 CameraCaptureOptions options,
                                                                 MobileAttachmentReader reader)
{
    auto taking = camera->takePhoto(options);
    const std::optional<QString> path = co_await std::move(taking);
    if (!path)
        co_return std::nullopt;
    auto reading = readAttachment(*path, std::move(reader));
    co_return co_await std::move(reading);
}
