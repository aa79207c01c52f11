/*
 * Carries UTF-8 bytes through the QString-based `read` and `write`.
 */
#include "secure_storage.h"

QCoro::Task<std::optional<QByteArray>> SecureStorage::readUtf8(QString key)
{
    const std::optional<QString> text = co_await read(std::move(key));
    if (!text)
        co_return std::nullopt;
    co_return text->toUtf8();
}

QCoro::Task<> SecureStorage::writeUtf8(QString key, QByteArray value)
{
    // Invalid UTF-8 is replaced here, so arbitrary bytes would change.
    co_await write(std::move(key), QString::fromUtf8(value));
}
