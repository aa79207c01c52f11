#pragma once

#include "preferences.h"

#include <QSettings>
#include <QUrl>

#include <memory>

/// Preferences in an INI file. Key texts are escaped, since QSettings reads "/" as a group.
class SettingsPreferences : public Preferences
{
public:
    explicit SettingsPreferences(const QString &filePath);
    ~SettingsPreferences() override;

    [[nodiscard]] QCoro::Task<std::optional<QString>> getString(QString key) override;
    [[nodiscard]] QCoro::Task<> setString(QString key, QString value) override;
    [[nodiscard]] QCoro::Task<std::optional<qint64>> getInt(QString key) override;
    [[nodiscard]] QCoro::Task<> setInt(QString key, qint64 value) override;
    [[nodiscard]] QCoro::Task<> remove(QString key) override;
    [[nodiscard]] QCoro::Task<bool> containsKey(QString key) override;

private:
    void commit();

    std::unique_ptr<QSettings> m_settings;
};
