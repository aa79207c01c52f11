#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <stdexcept>

/// How a photo is taken and stored.
struct CameraCaptureOptions
{
    /// The camera facing away from the user when the device has one.
    bool preferRearCamera = true;
    /// A wider photo is scaled down to this width, keeping its proportions.
    int maxWidth = 1920;
    /// JPEG quality from 0 to 100.
    int jpegQuality = 82;
};

/// No photo could be taken: the device has no camera or the camera failed. Its text is the one
/// the attachment screens show for a file that could not be read.
class CameraUnavailableException : public std::runtime_error
{
public:
    CameraUnavailableException() : std::runtime_error(text().toStdString()) {}
    [[nodiscard]] static QString text() { return QStringLiteral("No se pudo leer el archivo seleccionado."); }
    [[nodiscard]] QString message() const { return text(); }
};

/// The platform's camera, taking one photo for an attachment.
class CameraImagePicker
{
public:
    virtual ~CameraImagePicker() = default;
    /// The path of the JPEG file taken; nothing when the user cancelled. Throws
    /// CameraUnavailableException without a usable camera.
    [[nodiscard]] virtual QCoro::Task<std::optional<QString>> takePhoto(CameraCaptureOptions options) = 0;
};
