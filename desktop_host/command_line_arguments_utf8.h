#pragma once

#include <string>
#include <vector>

/// The process's command-line arguments as UTF-8 texts, the program name left
/// out. Empty when the command line cannot be split.
std::vector<std::string> CommandLineArgumentsUtf8();

/// Converts at most the first 32767 UTF-16 units of a text to UTF-8. An
/// absent, empty or invalid text gives an empty text.
std::string Utf16ToUtf8(const wchar_t *text);
