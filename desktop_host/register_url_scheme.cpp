/*
 * Keeps three per-user registry values that make Windows open the scheme's addresses with this
 * program. RegisterUrlScheme reads each value through EnsureText, writes it only when it differs,
 * and adds up the writes; OwnProgramPath supplies the path that goes into the open command.
 */
#include "register_url_scheme.h"

#include <windows.h>

#include <vector>

namespace {

constexpr wchar_t kSchemeKey[] = L"Software\\Classes\\vantelia";
constexpr wchar_t kCommandKey[] = L"Software\\Classes\\vantelia\\shell\\open\\command";

bool ReadText(const wchar_t *key, const wchar_t *name, std::wstring *text)
{
    DWORD size = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_REG_SZ, nullptr, nullptr, &size) != ERROR_SUCCESS) {
        return false;
    }
    // The size is in bytes, so it is halved to characters; one spare keeps room for a terminator.
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1);
    size = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
    if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_REG_SZ, nullptr, buffer.data(), &size) != ERROR_SUCCESS) {
        return false;
    }
    text->assign(buffer.data());
    return true;
}

enum class Written { no, yes, failed };

// Leaves a value that already reads `text` untouched.
Written EnsureText(const wchar_t *key, const wchar_t *name, const std::wstring &text)
{
    std::wstring current;
    if (ReadText(key, name, &current) && current == text) {
        return Written::no;
    }
    const LSTATUS status = RegSetKeyValueW(HKEY_CURRENT_USER, key, name, REG_SZ, text.c_str(),
                                           static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    return status == ERROR_SUCCESS ? Written::yes : Written::failed;
}

} // namespace

int RegisterUrlScheme(const std::wstring &program_path)
{
    // A quote inside the path would end the quoted part of the command early.
    if (program_path.empty() || program_path.find(L'"') != std::wstring::npos) {
        return -1;
    }
    const std::wstring command = L"\"" + program_path + L"\" \"%1\"";
    // Each value is seen to on its own: all three are needed.
    const Written outcomes[] = {
        EnsureText(kSchemeKey, nullptr, L"URL:Vantelia"),
        EnsureText(kSchemeKey, L"URL Protocol", L""),
        EnsureText(kCommandKey, nullptr, command),
    };
    int written = 0;
    for (const Written outcome : outcomes) {
        // One failure hides the count, though the other values may have been written.
        if (outcome == Written::failed) {
            return -1;
        }
        written += outcome == Written::yes ? 1 : 0;
    }
    return written;
}

std::wstring OwnProgramPath()
{
    // Paths may be longer than MAX_PATH; the buffer grows until the path fits.
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            return {};
        }
        // A truncated path fills the buffer, so only a shorter length proves it whole.
        if (length < buffer.size()) {
            return std::wstring(buffer.data(), length);
        }
        // Doubling from 260 runs 520, 1040 and so on to 33280, the last size tried.
        if (buffer.size() >= 32768) {
            return {};
        }
        buffer.resize(buffer.size() * 2);
    }
}
