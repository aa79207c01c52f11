#include "settings_preferences.h"

#include "storage_exception.h"

namespace {

QString escapedKey(const QString &key)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(key, "_-.~"));
}

} // namespace

SettingsPreferences::SettingsPreferences(const QString &filePath)
    : m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat))
{
}

SettingsPreferences::~SettingsPreferences() = default;

void SettingsPreferences::commit()
{
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError)
        throw StorageException(QStringLiteral("No se pudieron guardar las preferencias del dispositivo."));
}

QCoro::Task<std::optional<QString>> SettingsPreferences::getString(QString key)
{
    const QVariant value = m_settings->value(escapedKey(key));
    if (!value.isValid())
        co_return std::nullopt;
    co_return value.toString();
}

QCoro::Task<> SettingsPreferences::setString(QString key, QString value)
{
    m_settings->setValue(escapedKey(key), value);
    commit();
    co_return;
}

QCoro::Task<std::optional<qint64>> SettingsPreferences::getInt(QString key)
{
    const QVariant value = m_settings->value(escapedKey(key));
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    if (!value.isValid() || !ok)
        co_return std::nullopt;
    co_return number;
}

QCoro::Task<> SettingsPreferences::setInt(QString key, qint64 value)
{
    m_settings->setValue(escapedKey(key), value);
    commit();
    co_return;
}

QCoro::Task<> SettingsPreferences::remove(QString key)
{
    m_settings->remove(escapedKey(key));
    commit();
    co_return;
}

QCoro::Task<bool> SettingsPreferences::containsKey(QString key)
{
    co_return m_settings->contains(escapedKey(key));
}
