#pragma once

#include <QString>

/// The running app's version and build number, as texts.
struct AppPackageInfo
{
    QString version;
    QString buildNumber;
};

/// Where the running app's package information comes from.
class PackageInfo
{
public:
    virtual ~PackageInfo() = default;
    [[nodiscard]] virtual AppPackageInfo current() const = 0;
};

/// The values fixed when the app was built.
class BuildPackageInfo : public PackageInfo
{
public:
    [[nodiscard]] AppPackageInfo current() const override;
};
