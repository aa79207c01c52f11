// Takes dwmapi.dll's place beside the program under test and records which
// window attributes the program sets, since wine cannot report them back.

#include <windows.h>

#include <cstdio>
#include <string>

#include "../stand_in_app/stand_in_protocol.h"

extern "C" __declspec(dllexport) HRESULT WINAPI
    DwmSetWindowAttribute(HWND, DWORD attribute, LPCVOID value, DWORD size)
{
    wchar_t path[1024];
    const DWORD length = GetEnvironmentVariableW(kDwmRecordVariable, path, 1024);
    if (length == 0 || length >= 1024) {
        return S_OK;
    }
    unsigned long number = 0;
    if (value != nullptr && size >= sizeof(DWORD)) {
        number = *static_cast<const DWORD *>(value);
    }
    if (FILE *file = _wfopen(path, L"ab")) {
        std::fprintf(file, "%lu %lu\n", static_cast<unsigned long>(attribute), number);
        std::fclose(file);
    }
    return S_OK;
}
