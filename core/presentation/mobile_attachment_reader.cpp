/*
 * Reads an attachment under a size cap, with the file work done on worker threads. The reader asks
 * for the length, checks it, reads the bytes and checks again. Failures to open or read travel
 * back as text in the result and are thrown only after the await, in the coroutine.
 */
#include "mobile_attachment_reader.h"

#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <optional>

namespace {

/// What the worker thread hands back: the bytes, or the platform's text of the failure.
struct FileRead
{
    QByteArray bytes;
    qint64 length = 0;
    std::optional<QString> error;
};

} // namespace

const char *MobileAttachmentTooLargeException::what() const noexcept
{
    // Static, so the returned pointer stays valid after the call and after the exception is gone;
    // the text is the same for every instance.
    static const QByteArray utf8 = text().toUtf8();
    return utf8.constData();
}

QCoro::Task<qint64> QtLocalFileAccess::length(QString path)
{
    // The path is captured by copy, so the worker has its own.
    QFuture<FileRead> future = QtConcurrent::run([path] {
        FileRead read;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            read.length = file.size();
        else
            read.error = file.errorString();
        return read;
    });
    const FileRead result = co_await future;
    if (result.error)
        throw LocalFileException(*result.error);
    co_return result.length;
}

QCoro::Task<QByteArray> QtLocalFileAccess::read(QString path, qint64 maxBytes)
{
    QFuture<FileRead> future = QtConcurrent::run([path, maxBytes] {
        FileRead read;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            read.error = file.errorString();
            return read;
        }
        read.bytes = file.read(maxBytes);
        if (file.error() != QFileDevice::NoError)
            read.error = file.errorString();
        return read;
    });
    FileRead result = co_await future;
    if (result.error)
        throw LocalFileException(*result.error);
    co_return std::move(result.bytes);
}

MobileAttachmentReader::MobileAttachmentReader(std::shared_ptr<LocalFileAccess> files)
    : m_files(std::move(files))
{}

QCoro::Task<QByteArray> MobileAttachmentReader::readPath(QString path) const
{
    // A local share keeps the file access alive across the waits, even if the reader is destroyed
    // meanwhile.
    std::shared_ptr<LocalFileAccess> files = m_files;
    const qint64 length = co_await files->length(path);
    validateSize(length);
    // One byte past the limit is enough to tell that the file grew beyond it.
    QByteArray bytes = co_await files->read(path, mobileAttachmentSizeLimit + 1);
    validateSize(bytes.size());
    co_return bytes;
}

void MobileAttachmentReader::validateSize(qint64 bytes)
{
    // The limit itself passes: 8388608 bytes are accepted, 8388609 throw.
    if (bytes > mobileAttachmentSizeLimit)
        throw MobileAttachmentTooLargeException();
}
