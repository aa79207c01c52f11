#pragma once

// What the stand-in app library and the test driver agree on.

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdint>

// File the stand-in appends one line per event to (UTF-8).
inline constexpr wchar_t kStandInRecordVariable[] = L"VANTELIA_STAND_IN_RECORD";
// "controller", "engine" or "view": that part is missing after creation.
inline constexpr wchar_t kStandInFailVariable[] = L"VANTELIA_STAND_IN_FAIL";
// "1": the first frame is rendered only on kRenderFrameMessage.
inline constexpr wchar_t kStandInHoldFrameVariable[] = L"VANTELIA_STAND_IN_HOLD_FRAME";
// File the dwmapi recorder appends "attribute value" lines to.
inline constexpr wchar_t kDwmRecordVariable[] = L"VANTELIA_DWM_RECORD";

inline constexpr wchar_t kStandInViewClass[] = L"VanteliaStandInView";

// Sent to the view window.
inline constexpr UINT kRenderFrameMessage = WM_APP + 0x10;
inline constexpr UINT kCallWindowToFrontMessage = WM_APP + 0x11;

// Sent to the top-level window: the stand-in engine answers it.
inline constexpr UINT kAnsweredMessage = WM_APP + 0x123;
inline constexpr std::intptr_t kAnsweredResult = 0x1234;
// What the stand-in answers to messages the host must keep to itself.
inline constexpr std::intptr_t kClaimedResult = 0x5A;

// Whether the shell holds the host's notification icon of `window`.
inline bool NotificationIconPresent(HWND window)
{
    NOTIFYICONDATAW icon{};
    icon.cbSize = sizeof(icon);
    icon.hWnd = window;
    icon.uID = 1;
    icon.uFlags = NIF_TIP;
    lstrcpyW(icon.szTip, L"Vantelia");
    return Shell_NotifyIconW(NIM_MODIFY, &icon) != FALSE;
}
