#pragma once

#include <QString>

/// Folders and files that only their user may read, whatever the process's umask. On Linux a
/// folder is mode 0700 and a file 0600; elsewhere the user's own folders already keep others out
/// and these only make what is missing.
namespace owner_only {

/// Makes every missing folder of `folder` owner-only; folders that exist stay as they are.
bool makePath(const QString &folder);
/// `makePath`, and `folder` itself becomes owner-only even when it was there before.
bool makeFolder(const QString &folder);
/// Makes `file` when missing, empty, and owner-only; an existing file keeps its bytes and becomes
/// owner-only. A file written over by a save that keeps its mode (QSaveFile, QSettings) stays so.
bool makeFile(const QString &file);

} // namespace owner_only
