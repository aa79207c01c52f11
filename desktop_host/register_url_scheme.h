#pragma once

#include <string>

/// The per-user registration of the "vantelia" URL scheme that hands a browser sign-in's
/// callback address to this program: HKCU\Software\Classes\vantelia as a URL protocol whose
/// open command starts `program_path` with the address ("%1"). Writes only the values that are
/// missing or different, so an unchanged registration is never rewritten. The number of values
/// written; -1 when the registration could not be completed.
int RegisterUrlScheme(const std::wstring &program_path);

/// The full path of the running program; empty when it cannot be read.
std::wstring OwnProgramPath();
