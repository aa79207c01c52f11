#pragma once

#include <QString>

#include <stdexcept>

/// A failure of a storage facility itself (reading, writing, deleting), in Spanish.
class StorageException : public std::runtime_error
{
public:
    explicit StorageException(const QString &message) : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    [[nodiscard]] const QString &message() const { return m_message; }

private:
    QString m_message;
};
