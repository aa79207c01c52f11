/*
 * Splits the process's command line with the Windows shell parser and converts the arguments after
 * the program name to UTF-8. An argument that cannot be converted keeps its place as an empty
 * text, so the later ones do not shift.
 */
#include "command_line_arguments_utf8.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cwchar>

namespace {

// The longest command line Windows accepts; nothing longer can arrive here.
constexpr size_t kMaxUtf16Units = 32767;

} // namespace

std::vector<std::string> CommandLineArgumentsUtf8()
{
    int count = 0;
    wchar_t **arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr) {
        return {};
    }
    std::vector<std::string> result;
    for (int i = 1; i < count; ++i) {
        result.push_back(Utf16ToUtf8(arguments[i]));
    }
    LocalFree(arguments);
    return result;
}

std::string Utf16ToUtf8(const wchar_t *text)
{
    if (text == nullptr) {
        return {};
    }
    // The explicit length leaves the terminator out, so size counts the text's bytes alone: "é" is
    // 1 unit and gives 2 bytes.
    const int units = static_cast<int>(wcsnlen(text, kMaxUtf16Units));
    const int size =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, units, nullptr, 0, nullptr, nullptr);
    if (size == 0) {
        return {};
    }
    std::string result(static_cast<size_t>(size), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, units, result.data(), size, nullptr,
                            nullptr) == 0) {
        return {};
    }
    return result;
}
