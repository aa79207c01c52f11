#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <stdexcept>

/// The largest attachment the app reads: 8 MiB.
inline constexpr qint64 mobileAttachmentSizeLimit = 8388608;

/// An attachment over the size limit.
class MobileAttachmentTooLargeException : public std::exception
{
public:
    [[nodiscard]] static QString text() { return QStringLiteral("El archivo supera el límite de 8 MB."); }
    [[nodiscard]] QString message() const { return text(); }
    [[nodiscard]] const char *what() const noexcept override;
};

/// A local file the platform could not read; its text is the platform's own.
class LocalFileException : public std::runtime_error
{
public:
    explicit LocalFileException(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {}
    [[nodiscard]] const QString &message() const { return m_message; }

private:
    QString m_message;
};

/// The platform's access to local files by path.
class LocalFileAccess
{
public:
    virtual ~LocalFileAccess() = default;
    /// The length the file system reports for the file.
    [[nodiscard]] virtual QCoro::Task<qint64> length(QString path) = 0;
    /// The file's bytes from its start, never more than `maxBytes`.
    [[nodiscard]] virtual QCoro::Task<QByteArray> read(QString path, qint64 maxBytes) = 0;
};

/// Local files through QFile, read on a worker thread so the UI thread never blocks.
class QtLocalFileAccess : public LocalFileAccess
{
public:
    [[nodiscard]] QCoro::Task<qint64> length(QString path) override;
    [[nodiscard]] QCoro::Task<QByteArray> read(QString path, qint64 maxBytes) override;
};

/// Reads a file picked as an attachment within the size limit. Holds no state of its own.
class MobileAttachmentReader
{
public:
    explicit MobileAttachmentReader(
        std::shared_ptr<LocalFileAccess> files = std::make_shared<QtLocalFileAccess>());

    /// The file's bytes. Its reported length is checked before anything is read, and the bytes
    /// read are checked again (the file may have grown); no more than one byte past the limit
    /// is ever read. File failures of the platform pass through unchanged.
    [[nodiscard]] QCoro::Task<QByteArray> readPath(QString path) const;
    /// Fails with `MobileAttachmentTooLargeException` above the limit.
    static void validateSize(qint64 bytes);

private:
    std::shared_ptr<LocalFileAccess> m_files;
};
