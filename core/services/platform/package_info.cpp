/*
 * Turns the Latin-1 constants fixed at build time into QString texts.
 */
#include "package_info.h"

#include "build_config.h"

AppPackageInfo BuildPackageInfo::current() const
{
    return {QString::fromLatin1(BuildConfig::appVersion), QString::fromLatin1(BuildConfig::appBuildNumber)};
}
