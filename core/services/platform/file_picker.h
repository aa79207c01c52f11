#pragma once

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

/// What a file picker offers.
struct FilePickerOptions
{
    /// The extensions offered, without the dot ("pdf"), matched in either letter case; every
    /// file when empty.
    QStringList extensions;
    /// Several files at once, or one.
    bool multiple = false;
    /// The picker's heading.
    QString title = QStringLiteral("Seleccionar archivo");
};

/// The platform's file picker. It hands back where the chosen files are; their bytes are read
/// by whoever asks (an attachment through `MobileAttachmentReader`).
class FilePicker
{
public:
    virtual ~FilePicker() = default;
    /// The local paths of the chosen files; none when the picker was cancelled. A choice that
    /// is not a local file is left out.
    [[nodiscard]] virtual QCoro::Task<QStringList> pickFiles(FilePickerOptions options) = 0;
};
