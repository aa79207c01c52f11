// Drives Vantelia.exe (with the stand-in app library) under wine: starts it,
// finds its window, reads its place, sends it the messages a user and the
// shell would, and checks exit codes and what the stand-in recorded.

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "command_line_arguments_utf8.h"
#include "core/webauth/pipe_peer_user.h"
#include "register_url_scheme.h"
#include "tests/stand_in_app/stand_in_protocol.h"
#include "win32_window.h"

namespace {

// Finds the host's window from outside and, in TestWin32WindowInProcess, tells whether the base
// class has registered it. It must equal the class name Win32Window uses, or each search runs into
// its timeout.
constexpr wchar_t kHostWindowClass[] = L"DESKTOP_RUNNER_WIN32_WINDOW";
// Repeats kNotificationIconMessage of engine_window.cpp, which no header shares; the two must
// change together, or posted icon clicks reach no handler.
constexpr UINT kIconMessage = WM_APP + 1;
constexpr wchar_t kDesktopKey[] = L"Control Panel\\Desktop";
constexpr wchar_t kThemeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

const char *const kPluginOrder[] = {
    "VanteliaWebViewWindowPlugin", "VanteliaFileSelectorPlugin", "VanteliaFirebaseCorePlugin",
    "VanteliaSecureStoragePlugin", "VanteliaSharePlugin",        "VanteliaUrlLauncherPlugin",
    "VanteliaWindowToFrontPlugin",
};

// Grows over the whole run. wmain compares it before and after a test to print PASS or FAIL and
// takes the exit code from it.
int g_failures = 0;
// Label printed with a failure. wmain sets it to the test's name, and several tests overwrite it
// as they loop over their cases.
std::string g_case;

// Counts a failure and goes on, so a caller whose next steps depend on the result must return by
// itself. The flush gets the message out even if a later step hangs or crashes.
void Check(bool ok, const std::string &what)
{
    if (!ok) {
        ++g_failures;
        std::printf("  FAIL [%s] %s\n", g_case.c_str(), what.c_str());
        std::fflush(stdout);
    }
}

// Polls every 10 ms. The condition is tested before the clock, so it runs at least once, even with
// a timeout of 0, and callers may let it store what it found, as Window() does.
bool WaitUntil(const std::function<bool()> &condition, DWORD timeout_ms = 5000)
{
    const ULONGLONG end = GetTickCount64() + timeout_ms;
    while (!condition()) {
        if (GetTickCount64() > end) {
            return false;
        }
        Sleep(10);
    }
    return true;
}

std::wstring OwnFolder()
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring text(path, length);
    return text.substr(0, text.find_last_of(L'\\'));
}

std::wstring RunFolder()
{
    return OwnFolder() + L"\\run";
}

// The folder is made once, when the static is first initialised. The process id in its name keeps
// two test runs at the same time apart.
std::wstring ScratchFolder()
{
    static const std::wstring folder = [] {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        std::wstring path =
            std::wstring(temp) + L"vantelia_host_tests_" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(path.c_str(), nullptr);
        return path;
    }();
    return folder;
}

// One counter serves all stems, so a first host gets record1.txt and dwm2.txt and the next
// record3.txt and dwm4.txt. The file is deleted, not created: until somebody writes it, ReadLines
// gives no lines.
std::wstring NewScratchFile(const wchar_t *stem)
{
    static int counter = 0;
    std::wstring path = ScratchFolder() + L"\\" + stem + std::to_wstring(++counter) + L".txt";
    DeleteFileW(path.c_str());
    return path;
}

// Takes only lines that end in a newline, so a line the host is still writing is left out until it
// is complete. Binary mode keeps carriage returns, and a file that cannot be opened counts as
// empty.
std::vector<std::string> ReadLines(const std::wstring &path)
{
    std::vector<std::string> lines;
    FILE *file = _wfopen(path.c_str(), L"rb");
    if (file == nullptr) {
        return lines;
    }
    std::string current;
    for (int c; (c = std::fgetc(file)) != EOF;) {
        if (c == '\n') {
            lines.push_back(current);
            current.clear();
        } else {
            current.push_back(static_cast<char>(c));
        }
    }
    std::fclose(file);
    return lines;
}

bool Contains(const std::vector<std::string> &lines, const std::string &line)
{
    for (const auto &each : lines) {
        if (each == line)
            return true;
    }
    return false;
}

// Gives the rest of each matching line, in file order: "20 1" under "20 " becomes "1". When the
// prefix is the whole line the rest is empty, so such callers look at the number of results.
std::vector<std::string> WithPrefix(const std::vector<std::string> &lines, const std::string &prefix)
{
    std::vector<std::string> found;
    for (const auto &each : lines) {
        if (each.rfind(prefix, 0) == 0)
            found.push_back(each.substr(prefix.size()));
    }
    return found;
}

void SetDword(const wchar_t *key, const wchar_t *name, DWORD value)
{
    RegSetKeyValueW(HKEY_CURRENT_USER, key, name, REG_DWORD, &value, sizeof(value));
}

void SetText(const wchar_t *key, const wchar_t *name, const wchar_t *value)
{
    RegSetKeyValueW(HKEY_CURRENT_USER, key, name, REG_SZ, value,
                    static_cast<DWORD>((wcslen(value) + 1) * sizeof(wchar_t)));
}

void DeleteValue(const wchar_t *key, const wchar_t *name)
{
    RegDeleteKeyValueW(HKEY_CURRENT_USER, key, name);
}

// A top-level window of a process by its class.
HWND FindTopLevel(DWORD pid, const wchar_t *className, bool visibleOnly)
{
    struct Search
    {
        DWORD pid;
        const wchar_t *className;
        bool visibleOnly;
        HWND found;
    } search{pid, className, visibleOnly, nullptr};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto *s = reinterpret_cast<Search *>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            wchar_t name[64];
            if (owner == s->pid && (!s->visibleOnly || IsWindowVisible(window)) &&
                GetClassNameW(window, name, 64) && wcscmp(name, s->className) == 0) {
                // Returning FALSE ends the enumeration at the first match. EnumWindows then
                // reports FALSE as well, so its result is not used and a null `found` is what says
                // no window matched.
                s->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// How a case starts the host. Left as it is, it runs the program from the run folder with no
// arguments, in the test's own current folder, with no failure asked for and frames not held back.
struct Launch
{
    std::wstring program = RunFolder() + L"\\Vantelia.exe";
    std::wstring arguments;
    std::wstring current_folder;
    std::wstring fail;
    bool hold_frame = false;
};

// A started host; killed at the end of the case if it is still running.
class Host
{
public:
    explicit Host(const Launch &launch)
        : m_record(NewScratchFile(L"record")), m_dwmRecord(NewScratchFile(L"dwm"))
    {
        // The child gets a null environment block and so inherits this process's variables; they
        // must be set before CreateProcessW. The last two are removed when unused, otherwise a
        // failure or held frame asked for by an earlier case would carry over.
        SetEnvironmentVariableW(kStandInRecordVariable, m_record.c_str());
        SetEnvironmentVariableW(kDwmRecordVariable, m_dwmRecord.c_str());
        SetEnvironmentVariableW(kStandInFailVariable, launch.fail.empty() ? nullptr : launch.fail.c_str());
        SetEnvironmentVariableW(kStandInHoldFrameVariable, launch.hold_frame ? L"1" : nullptr);
        std::wstring command = L"\"" + launch.program + L"\"";
        if (!launch.arguments.empty())
            command += L" " + launch.arguments;
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        m_started = CreateProcessW(
            launch.program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
            launch.current_folder.empty() ? nullptr : launch.current_folder.c_str(), &startup, &m_process);
        Check(m_started, "the host starts");
    }

    ~Host()
    {
        if (m_started) {
            if (Alive()) {
                TerminateProcess(m_process.hProcess, 99);
                WaitForSingleObject(m_process.hProcess, 5000);
            }
            CloseHandle(m_process.hThread);
            CloseHandle(m_process.hProcess);
        }
    }

    [[nodiscard]] bool Alive() const
    {
        // A wait of 0 ms only asks: a process handle is signalled once the process has ended, so
        // WAIT_TIMEOUT means it is running.
        return m_started && WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT;
    }

    // STILL_ACTIVE when the host has not ended within the time.
    DWORD ExitCode(DWORD timeout_ms = 5000) const
    {
        if (!m_started)
            return STILL_ACTIVE;
        WaitForSingleObject(m_process.hProcess, timeout_ms);
        DWORD code = STILL_ACTIVE;
        GetExitCodeProcess(m_process.hProcess, &code);
        return code;
    }

    // The host's top-level window, hidden or not; nullptr until it exists.
    HWND FindWindowNow() const { return FindTopLevel(m_process.dwProcessId, kHostWindowClass, false); }

    HWND Window()
    {
        // The handle is kept after the first find. After a timeout it stays null, so a caller must
        // test for that, and a further call waits again.
        if (m_window == nullptr) {
            WaitUntil([&] { return (m_window = FindWindowNow()) != nullptr; });
            Check(m_window != nullptr, "the host's window exists");
        }
        return m_window;
    }

    HWND View() { return FindWindowExW(Window(), nullptr, kStandInViewClass, nullptr); }

    [[nodiscard]] std::vector<std::string> Record() const { return ReadLines(m_record); }
    [[nodiscard]] std::vector<std::string> DwmRecord() const { return ReadLines(m_dwmRecord); }

    // Waits until the window has finished AfterCreate.
    bool WaitStarted()
    {
        // ForceRedraw is the last engine call in AfterCreate, so its record shows that plug-ins,
        // view and icon have been dealt with. The file is read afresh on each poll.
        return WaitUntil([&] { return Contains(Record(), "force_redraw"); });
    }

    [[nodiscard]] DWORD Pid() const { return m_process.dwProcessId; }

private:
    std::wstring m_record;
    std::wstring m_dwmRecord;
    PROCESS_INFORMATION m_process{};
    bool m_started = false;
    HWND m_window = nullptr;
};

// Opens the icon's menu with a right click and presses the keys in it.
bool UseIconMenu(Host &host, std::initializer_list<WORD> keys)
{
    // Posted, not sent: the host runs the menu's own message loop inside this handler, so a sent
    // message would not return until the menu had closed, and no key could be pressed meanwhile.
    PostMessageW(host.Window(), kIconMessage, 1, WM_RBUTTONUP);
    HWND menu = nullptr;
    if (!WaitUntil([&] { return (menu = FindTopLevel(host.Pid(), L"#32768", true)) != nullptr; })) {
        Check(false, "the icon's menu opens");
        return false;
    }
    for (WORD key : keys) {
        PostMessageW(menu, WM_KEYDOWN, key, 1);
        PostMessageW(menu, WM_KEYUP, key, 0xC0000001);
    }
    // IsWindowVisible also gives false for a handle whose window is destroyed, so hidden and gone
    // both count as closed.
    const bool closed = WaitUntil([&] { return !IsWindowVisible(menu); });
    Check(closed, "the icon's menu closes");
    return closed;
}

bool ChooseQuit(Host &host)
{
    // End moves to the last item, "Salir", and Return picks it. ExitCode is asked only once the
    // menu has closed, and a host still running after its 5 s gives STILL_ACTIVE, not 0.
    return UseIconMenu(host, {VK_END, VK_RETURN}) && host.ExitCode() == 0;
}

bool IsShownInFront(HWND window)
{
    // A minimised window still counts as visible to IsWindowVisible, hence the separate IsIconic.
    return IsWindowVisible(window) && !IsIconic(window) && GetForegroundWindow() == window;
}

std::string Narrow(const std::wstring &text)
{
    return Utf16ToUtf8(text.c_str());
}

// ---------------------------------------------------------------------------

void TestUtf16ToUtf8()
{
    struct Case
    {
        const char *name;
        std::wstring input;
        bool absent;
        std::string expected;
    };
    const std::wstring too_long(40000, L'a');
    // Malformed input is expected to give an empty string, and 40000 units to give 32767. The pair
    // D834 DD1E is 10000 + (34 << 10) + 11E = 1D11E in hex, or F0 9D 84 9E in UTF-8. The split
    // literals stop \xB1 from swallowing the "a" after it as a further hex digit.
    const Case cases[] = {
        {"absent", L"", true, ""},
        {"empty", L"", false, ""},
        {"ascii", L"Vantelia", false, "Vantelia"},
        {"accents and symbols", L"se\u00F1al \u2713", false,
         "se\xC3\xB1"
         "al \xE2\x9C\x93"},
        {"surrogate pair", L"\xD834\xDD1E", false, "\xF0\x9D\x84\x9E"},
        {"lone high surrogate", L"a\xD834z", false, ""},
        {"lone low surrogate", L"\xDD1E", false, ""},
        {"over 32767 units", too_long, false, std::string(32767, 'a')},
    };
    for (const Case &c : cases) {
        const std::string got = Utf16ToUtf8(c.absent ? nullptr : c.input.c_str());
        Check(got == c.expected, std::string("Utf16ToUtf8 ") + c.name);
    }
}

// The hand-over pipe of the app's instance channel: each end finds out who is at the other.
void TestPipePeerUser()
{
    const std::wstring name = L"\\\\.\\pipe\\vantelia-host-tests-" + std::to_wstring(GetCurrentProcessId());
    HANDLE server = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0,
                                     nullptr);
    Check(server != INVALID_HANDLE_VALUE, "the pipe is created");
    HANDLE client = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    Check(client != INVALID_HANDLE_VALUE, "a client connects");
    if (server == INVALID_HANDLE_VALUE || client == INVALID_HANDLE_VALUE) {
        return;
    }
    // The client connected before this call, so it returns FALSE with ERROR_PIPE_CONNECTED, which
    // is success as well.
    const BOOL connected = ConnectNamedPipe(server, nullptr);
    Check(connected || GetLastError() == ERROR_PIPE_CONNECTED, "the server sees the client");

    // `End` names the far side, not the holder of the handle: the client's handle is asked about
    // the server and the other way round.
    Check(pipe_peer::belongsToUser(client, pipe_peer::End::server), "the client finds the server is this user's");
    Check(pipe_peer::belongsToUser(server, pipe_peer::End::client), "the server finds the client is this user's");

    // Another user at the other end: the check compares with a user that is not this one.
    BYTE other[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof(other);
    // Local System plays the other user, so the two refusals below hold only while the tests run
    // under a different account.
    Check(CreateWellKnownSid(WinLocalSystemSid, nullptr, other, &size) != 0, "a SID of another user");
    Check(!pipe_peer::belongsToUser(client, pipe_peer::End::server, other), "a server of another user is refused");
    Check(!pipe_peer::belongsToUser(server, pipe_peer::End::client, other), "a client of another user is refused");

    // Not a pipe at all: nothing can be found out, and that refuses too.
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    Check(!pipe_peer::belongsToUser(event, pipe_peer::End::server), "an event is no pipe of this user");
    CloseHandle(event);

    CloseHandle(client);
    CloseHandle(server);
}

// The base window in this process, without an engine.
class PlainWindow : public Win32Window
{
};

bool ClassRegistered()
{
    WNDCLASSEXW info{};
    info.cbSize = sizeof(info);
    return GetClassInfoExW(GetModuleHandleW(nullptr), kHostWindowClass, &info) != FALSE;
}

bool QuitPosted()
{
    MSG message;
    bool quit = false;
    // Empties the thread's queue to the end instead of stopping at the quit message, so each call
    // leaves nothing behind for the next check. Only a WM_QUIT with code 0 counts.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        quit = quit || (message.message == WM_QUIT && message.wParam == 0);
    }
    return quit;
}

void TestWin32WindowInProcess()
{
    auto first = std::make_unique<PlainWindow>();
    auto second = std::make_unique<PlainWindow>();
    // Both objects exist by now, so this shows that constructing one registers nothing; the class
    // comes with the first CreateHidden.
    Check(!ClassRegistered(), "no window class before the first window");
    Check(first->CreateHidden(L"Vantelia", {10, 10}, {1280, 720}), "CreateHidden");
    const HWND earlier = first->Handle();
    Check(first->CreateHidden(L"Vantelia", {10, 10}, {1280, 720}) && !IsWindow(earlier),
          "a second CreateHidden replaces the earlier window");
    Check(ClassRegistered(), "window class registered on first use");

    RECT suggested{40, 50, 1040, 750};
    // The window belongs to this thread, so SendMessageW runs its procedure before returning and
    // the rectangle can be read at once. It has to become 1000 x 700 at 40,50.
    SendMessageW(first->Handle(), WM_DPICHANGED, MAKEWPARAM(120, 120), reinterpret_cast<LPARAM>(&suggested));
    RECT frame{};
    GetWindowRect(first->Handle(), &frame);
    Check(EqualRect(&frame, &suggested) != FALSE,
          "WM_DPICHANGED moves the window to the suggested rectangle");

    first->SetQuitWhenDestroyed(true);
    // Called only to drop leftovers, so that the quit message found below must come from this
    // Teardown.
    QuitPosted();
    first->Teardown();
    Check(first->Handle() == nullptr && QuitPosted(),
          "destroying the window posts the quit message with code 0");
    Check(second->CreateHidden(L"Vantelia", {10, 10}, {1280, 720}), "another window");
    second->Teardown();
    Check(!QuitPosted(), "no quit message without quit-when-destroyed");

    // Both windows are gone already; what the class is tied to here is the number of C++ objects,
    // so it has to last until the second one is destroyed.
    first.reset();
    Check(ClassRegistered(), "the class stays while a window object is left");
    second.reset();
    Check(!ClassRegistered(), "the class goes with the last window object");
}

void TestResources()
{
    const std::wstring program = RunFolder() + L"\\Vantelia.exe";
    HMODULE image =
        LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    Check(image != nullptr, "the program's image loads as data");
    if (image == nullptr)
        return;
    Check(FindResourceW(image, MAKEINTRESOURCEW(101), RT_GROUP_ICON) != nullptr, "icon group 101");
    HRSRC manifest = FindResourceW(image, MAKEINTRESOURCEW(1), RT_MANIFEST);
    Check(manifest != nullptr, "manifest resource 1");
    if (manifest != nullptr) {
        const char *text = static_cast<const char *>(LockResource(LoadResource(image, manifest)));
        const std::string body(text, SizeofResource(image, manifest));
        for (const char *part : {"level=\"asInvoker\"", "uiAccess=\"false\"", ">PerMonitorV2<",
                                 "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}) {
            Check(body.find(part) != std::string::npos, std::string("manifest has ") + part);
        }
    }
    FreeLibrary(image);

    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &ignored);
    std::vector<char> block(size);
    Check(size > 0 && GetFileVersionInfoW(program.c_str(), 0, size, block.data()), "a version block");
    if (size == 0)
        return;
    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    // MAKELONG takes the low word first: (0, 36) is 36.0 and (36, 0) is 0.36, together 36.0.0.36.
    // The pointer returned leads into `block`, which must stay alive and unresized while it is
    // used.
    Check(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void **>(&fixed), &length) &&
              fixed->dwFileVersionMS == MAKELONG(0, 36) && fixed->dwFileVersionLS == MAKELONG(36, 0) &&
              fixed->dwProductVersionMS == MAKELONG(0, 36) && fixed->dwProductVersionLS == MAKELONG(36, 0),
          "file and product version 36.0.0.36");
    const std::pair<const wchar_t *, const wchar_t *> strings[] = {
        {L"ProductVersion", L"36.0.0+36"}, {L"CompanyName", L"Brivanta"},
        {L"FileDescription", L"Vantelia"}, {L"InternalName", L"Vantelia"},
        {L"ProductName", L"Vantelia"},     {L"OriginalFilename", L"Vantelia.exe"},
    };
    for (const auto &[name, expected] : strings) {
        wchar_t *value = nullptr;
        // 040904b0 is the string table's language, 0409 for US English, followed by its code page,
        // 04b0 or 1200 for Unicode.
        const std::wstring path = std::wstring(L"\\StringFileInfo\\040904b0\\") + name;
        const bool found =
            VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void **>(&value), &length);
        Check(found && wcscmp(value, expected) == 0, "version text " + Narrow(name));
    }
}

void TestStartUpAtDpi()
{
    struct Case
    {
        DWORD dpi;
        RECT expected; // left, top, width, height
    };
    // Position and size are scaled by dpi / 96 and cut to whole pixels. At 120 the factor is 1.25:
    // 10 becomes 12.5 and then 12, 1280 becomes 1600 and 720 becomes 900. At 144 it is 1.5, giving
    // 15, 1920 and 1080.
    const Case cases[] = {
        {96, {10, 10, 1280, 720}},
        {120, {12, 12, 1600, 900}},
        {144, {15, 15, 1920, 1080}},
    };
    for (const Case &c : cases) {
        g_case = "start-up at " + std::to_string(c.dpi) + " DPI";
        // Set before the host starts, as the expected placement depends on the DPI at creation;
        // the line after the loop puts 96 back for the tests that follow.
        SetDword(kDesktopKey, L"LogPixels", c.dpi);
        Launch launch;
        launch.hold_frame = true;
        Host host(launch);
        HWND window = host.Window();
        if (window == nullptr)
            continue;
        Check(!IsWindowVisible(window), "created hidden");
        RECT frame{};
        GetWindowRect(window, &frame);
        Check(frame.left == c.expected.left && frame.top == c.expected.top &&
                  frame.right - frame.left == c.expected.right &&
                  frame.bottom - frame.top == c.expected.bottom,
              "window at " + std::to_string(frame.left) + "," + std::to_string(frame.top) + " size " +
                  std::to_string(frame.right - frame.left) + "x" + std::to_string(frame.bottom - frame.top));
        Check((GetWindowLongW(window, GWL_STYLE) & WS_OVERLAPPEDWINDOW) == WS_OVERLAPPEDWINDOW,
              "overlapped-window style");
        Check(GetClassLongPtrW(window, GCL_STYLE) == (CS_HREDRAW | CS_VREDRAW), "class redraws on resizing");
        wchar_t title[32] = {};
        GetWindowTextW(window, title, 32);
        Check(wcscmp(title, L"Vantelia") == 0, "title");

        Check(host.WaitStarted(), "the engine started");
        RECT client{};
        GetClientRect(window, &client);
        Check(Contains(host.Record(),
                       "create " + std::to_string(client.right) + " " + std::to_string(client.bottom)),
              "view controller sized to the client area in physical pixels");
        HWND view = host.View();
        Check(view != nullptr, "the engine's view is a child of the window");

        // A window shown too early cannot be waited for, only given time to appear.
        Sleep(250);
        Check(!IsWindowVisible(window), "still hidden while no frame has been rendered");
        SendMessageW(view, kRenderFrameMessage, 0, 0);
        Check(WaitUntil([&] { return IsWindowVisible(window) != FALSE; }), "shown after the first frame");
        Check(ChooseQuit(host), "ends through \"Salir\"");
    }
    SetDword(kDesktopKey, L"LogPixels", 96);
}

void TestCloseHidesAndIconBringsBack()
{
    g_case = "close, icon and \"Salir\"";
    Host host(Launch{});
    HWND window = host.Window();
    if (window == nullptr)
        return;
    Check(WaitUntil([&] { return IsWindowVisible(window) != FALSE; }), "shown");
    Check(NotificationIconPresent(window), "notification icon added");

    const auto registrars = WithPrefix(host.Record(), "registrar ");
    Check(registrars == std::vector<std::string>(std::begin(kPluginOrder), std::end(kPluginOrder)),
          "plug-ins registered under their names in order");

    struct Close
    {
        const char *how;
        std::function<void()> close;
        LPARAM click;
    };
    // Each way of closing is paired with another click, so both clicks HandleMessage treats as a
    // restore are covered. SC_CLOSE reaches the window as a system command, whose default handling
    // sends WM_CLOSE.
    const Close closes[] = {
        {"WM_CLOSE", [&] { SendMessageW(window, WM_CLOSE, 0, 0); }, WM_LBUTTONUP},
        {"SC_CLOSE (Alt+F4)", [&] { SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0); }, WM_LBUTTONDBLCLK},
    };
    for (const Close &c : closes) {
        const std::string how = c.how;
        c.close();
        Check(WaitUntil([&] { return !IsWindowVisible(window); }), how + " hides the window");
        Check(host.Alive() && IsWindow(window), how + " leaves the process and window");
        Check(NotificationIconPresent(window), how + " leaves the icon");
        Check(SendMessageW(window, kAnsweredMessage, 0, 0) == kAnsweredResult,
              how + " leaves the engine answering window messages");
        PostMessageW(window, kIconMessage, 1, c.click);
        Check(WaitUntil([&] { return IsShownInFront(window); }),
              how + ": the icon's click brings the window back to the front");
    }

    ShowWindowAsync(window, SW_MINIMIZE);
    WaitUntil([&] { return IsIconic(window) != FALSE; });
    UseIconMenu(host, {VK_HOME, VK_RETURN});
    Check(WaitUntil([&] { return IsShownInFront(window); }),
          "\"Mostrar Vantelia\" restores a minimised window");

    // Hidden first, so that a menu wrongly acting on Escape would show itself by bringing the
    // window back or ending the process. The short pause gives it time to do so.
    SendMessageW(window, WM_CLOSE, 0, 0);
    UseIconMenu(host, {VK_ESCAPE});
    Sleep(100);
    Check(host.Alive() && !IsWindowVisible(window), "a dismissed menu does nothing");

    // The app's request to come to the front goes through its plug-in.
    PostMessageW(window, kIconMessage, 1, WM_LBUTTONUP);
    WaitUntil([&] { return IsShownInFront(window); });
    ShowWindowAsync(window, SW_MINIMIZE);
    WaitUntil([&] { return IsIconic(window) != FALSE; });
    // 1 is what HandleChannel returns after raising the window; an unknown method or a missing
    // top-level window gives 0.
    Check(SendMessageW(host.View(), kCallWindowToFrontMessage, 0, 0) == 1 &&
              WaitUntil([&] { return IsShownInFront(window); }),
          "the window-to-front plug-in restores and raises the window");

    SetWindowPos(window, nullptr, 0, 0, 900, 600, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT client{}, view{};
    GetClientRect(window, &client);
    GetClientRect(host.View(), &view);
    Check(client.right == view.right && client.bottom == view.bottom,
          "the view follows the client area when the window is resized");

    SendMessageW(window, WM_FONTCHANGE, 0, 0);
    Check(Contains(host.Record(), "reload_fonts"), "a font change reloads the engine's fonts");

    // A shell that restarts forgets the icon; its announcement brings it back.
    NOTIFYICONDATAW forget{};
    forget.cbSize = sizeof(forget);
    forget.hWnd = window;
    forget.uID = 1;
    // The shell knows an icon by window and id, so it can be removed from this process while the
    // host's m_iconAdded stays true. The add that follows must therefore not depend on the flag.
    Shell_NotifyIconW(NIM_DELETE, &forget);
    // Registering the same string gives the same number in each process of the session, so this
    // matches the host's m_taskbarCreatedMessage.
    SendMessageW(window, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    Check(NotificationIconPresent(window), "the icon is added again when the shell's tray is recreated");

    Check(WithPrefix(host.Record(), "offered ").empty(),
          "close and icon messages are never handed to the engine");

    // Not ChooseQuit, so that a stuck menu and a wrong exit code are reported as separate
    // failures.
    Check(UseIconMenu(host, {VK_END, VK_RETURN}), "\"Salir\" chosen");
    Check(host.ExitCode() == 0, "\"Salir\" ends the process with exit code 0");
    const auto record = host.Record();
    Check(Contains(record, "icon_at_release gone") && !NotificationIconPresent(window),
          "\"Salir\" removes the icon before the engine is released");
    Check(WithPrefix(record, "release").size() == 1, "the view controller is released once");
    Check(WithPrefix(record, "shut_down").size() == 1 && !record.empty() && record.back() == "shut_down",
          "the app's end is called once, after the release, before the process ends");
}

void TestFailingStart()
{
    struct Case
    {
        const char *name;
        const wchar_t *fail;
        bool released;
    };
    const Case cases[] = {
        {"no view controller", L"controller", false},
        {"controller without engine", L"engine", true},
        {"controller without view", L"view", true},
    };
    for (const Case &c : cases) {
        g_case = std::string("failing start: ") + c.name;
        Launch launch;
        launch.fail = c.fail;
        Host host(launch);
        bool shown = false;
        // Looks for a visible window on each poll as long as the process lives, because a window
        // shown briefly would be gone by the time the exit code is known. The result is dropped:
        // ExitCode below reports a host that does not end.
        WaitUntil([&] {
            const HWND window = host.FindWindowNow();
            shown = shown || (window != nullptr && IsWindowVisible(window));
            return !host.Alive();
        });
        Check(host.ExitCode() == 1, "exit code 1");
        Check(!shown, "the window is never shown");
        const auto record = host.Record();
        Check(WithPrefix(record, "registrar ").empty() && !Contains(record, "frame"),
              "no plug-ins and no frame");
        Check(Contains(record, "release") == c.released,
              c.released ? "the half-made controller is released" : "nothing to release");
        Check(WithPrefix(record, "shut_down").size() == 1 && !record.empty() && record.back() == "shut_down",
              "the loaded app is ended once, last");
    }

    // Without its library next to it the program fails, even when the current
    // folder holds one.
    struct Layout
    {
        const char *name;
        const wchar_t *library; // copied to data\app.so, or none
    };
    const Layout layouts[] = {
        {"no app library beside the program", nullptr},
        {"a library without the engine interface", L"dwmapi.dll"},
    };
    for (const Layout &l : layouts) {
        g_case = std::string("failing start: ") + l.name;
        const std::wstring folder = ScratchFolder() + L"\\lone" + std::to_wstring(&l - layouts);
        CreateDirectoryW(folder.c_str(), nullptr);
        CopyFileW((RunFolder() + L"\\Vantelia.exe").c_str(), (folder + L"\\Vantelia.exe").c_str(), FALSE);
        if (l.library != nullptr) {
            CreateDirectoryW((folder + L"\\data").c_str(), nullptr);
            // dwmapi.dll is the recorder library: it loads under the name app.so but exports no
            // engine interface.
            CopyFileW((RunFolder() + L"\\" + l.library).c_str(), (folder + L"\\data\\app.so").c_str(), FALSE);
        }
        Launch launch;
        launch.program = folder + L"\\Vantelia.exe";
        // This folder holds a data\app.so that works, so a path resolved against the current
        // folder would start the engine and be noticed.
        launch.current_folder = RunFolder();
        Host host(launch);
        Check(host.ExitCode() == 1, "exit code 1");
        Check(host.Record().empty(), "the library in the current folder is not loaded");
    }
}

void TestArguments()
{
    struct Case
    {
        const char *name;
        std::wstring command_line;
        std::vector<std::string> expected;
    };
    // An argument that is not valid UTF-16 keeps its place as an empty string, so the last case
    // expects three arguments, not two.
    const Case cases[] = {
        {"two arguments",
         L"\"primer argumento\" se\u00F1al\u2713\xD834\xDD1E",
         {"primer argumento", "se\xC3\xB1"
                              "al\xE2\x9C\x93\xF0\x9D\x84\x9E"}},
        {"no arguments", L"", {}},
        // As the shell starts the registered command for a browser's callback.
        {"a vantelia: address",
         L"\"vantelia://callback?intent=aB-_9&code=4%2F0Ab&state=%C3%A1\"",
         {"vantelia://callback?intent=aB-_9&code=4%2F0Ab&state=%C3%A1"}},
        {"invalid UTF-16 argument", L"uno \xD834 tres", {"uno", "", "tres"}},
    };
    const std::string data = Narrow(RunFolder()) + "\\data\\";
    for (const Case &c : cases) {
        g_case = std::string("arguments: ") + c.name;
        Launch launch;
        launch.arguments = c.command_line;
        // Differs from the program's folder, so the paths checked below can only come from where
        // the program lies.
        launch.current_folder = ScratchFolder();
        Host host(launch);
        Check(host.WaitStarted(), "the engine started");
        const auto record = host.Record();
        Check(WithPrefix(record, "entry_argc ") ==
                  std::vector<std::string>{std::to_string(c.expected.size())},
              "argument count");
        Check(WithPrefix(record, "entry_arg ") == c.expected,
              "the app's entry gets the arguments in order, without the program name");
        Check(Contains(record, "assets " + data + "app_assets") &&
                  Contains(record, "icu " + data + "icudtl.dat") &&
                  Contains(record, "aot " + data + "app.so") && Contains(record, "entrypoint (none)"),
              "project paths inside the program's data folder, whatever the current folder");
        Check(ChooseQuit(host), "ends through \"Salir\"");
    }
}

constexpr wchar_t kSchemeKey[] = L"Software\\Classes\\vantelia";
constexpr wchar_t kSchemeCommandKey[] = L"Software\\Classes\\vantelia\\shell\\open\\command";

// What a program wrote to its standard output and error.
std::string OutputOf(std::wstring command)
{
    const std::wstring path = NewScratchFile(L"output");
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = file;
    startup.hStdError = file;
    PROCESS_INFORMATION process{};
    // With no application name, the program is looked up from the first word of the command, so
    // reg.exe needs no path. If it cannot start, the text stays empty.
    if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        WaitForSingleObject(process.hProcess, 20000);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(file);
    std::string text;
    for (const std::string &line : ReadLines(path))
        text += line + "\n";
    return text;
}

// The registry's own listing of the scheme's keys, without carriage returns.
std::string RegQueryScheme()
{
    std::string listing = OutputOf(L"reg.exe query \"HKCU\\Software\\Classes\\vantelia\" /s");
    // reg.exe ends its lines with CR LF and ReadLines keeps the CR; left in, it would break the
    // searches for text followed directly by a newline.
    std::erase(listing, '\r');
    return listing;
}

void StartAndQuit()
{
    Host host(Launch{});
    // main registers the scheme before it makes the window, so a started engine means the registry
    // has been dealt with.
    Check(host.WaitStarted(), "the engine started");
    Check(ChooseQuit(host), "ends through \"Salir\"");
}

void TestUrlScheme()
{
    g_case = "URL scheme";
    // Without the key the first start has to write all three values; one left by an earlier run
    // would hide a missing write.
    RegDeleteTreeW(HKEY_CURRENT_USER, kSchemeKey);
    const std::wstring program = RunFolder() + L"\\Vantelia.exe";
    const std::string command = "\"" + Narrow(program) + "\" \"%1\"";
    StartAndQuit();
    const std::string listing = RegQueryScheme();
    // The four spaces are the column gap of reg's listing. The default values are found by type
    // and text, without their label.
    Check(listing.find("HKEY_CURRENT_USER\\Software\\Classes\\vantelia\n") != std::string::npos &&
              listing.find("URL Protocol    REG_SZ") != std::string::npos &&
              listing.find("REG_SZ    URL:Vantelia\n") != std::string::npos &&
              listing.find("HKEY_CURRENT_USER\\Software\\Classes\\vantelia\\shell\\open\\command\n") !=
                  std::string::npos &&
              listing.find("REG_SZ    " + command + "\n") != std::string::npos,
          "reg query reads the protocol and its open command:\n" + listing);

    // Wine drops a write of the same data without a trace, so what is written is counted here.
    Check(RegisterUrlScheme(program) == 0, "a registration in place is not written again");
    StartAndQuit();
    Check(RegQueryScheme() == listing, "a second start leaves the registration as it was");

    // A command that names another program (an older copy) is put right, and only it.
    SetText(kSchemeCommandKey, L"", L"\"C:\\old\\Vantelia.exe\" \"%1\"");
    // Called in this process, with the host's path, because the return value is the number of
    // values written: 1 here, with the other two left alone.
    Check(RegisterUrlScheme(program) == 1, "only the stale command is written");
    Check(RegQueryScheme() == listing, "the command names this program again");
    // Made stale once more so that this time the host's own start has to repair it.
    SetText(kSchemeCommandKey, L"", L"\"C:\\old\\Vantelia.exe\" \"%1\"");
    StartAndQuit();
    Check(RegQueryScheme() == listing, "the host puts a stale command right at start");
}

void TestTitleBarTheme()
{
    struct Case
    {
        const char *name;
        std::function<void()> set;
        std::vector<std::string> expected; // attribute 20 values set
    };
    // The attribute is the reverse of the setting: 0 for light apps gives 1 for dark, and 1 gives
    // 0. A value that is missing or is not a DWORD sets nothing, so the recorder has no line for
    // attribute 20.
    const Case cases[] = {
        {"dark", [] { SetDword(kThemeKey, L"AppsUseLightTheme", 0); }, {"1"}},
        {"light", [] { SetDword(kThemeKey, L"AppsUseLightTheme", 1); }, {"0"}},
        {"value missing", [] { DeleteValue(kThemeKey, L"AppsUseLightTheme"); }, {}},
        {"value not a DWORD", [] { SetText(kThemeKey, L"AppsUseLightTheme", L"0"); }, {}},
    };
    for (const Case &c : cases) {
        g_case = std::string("title bar: ") + c.name;
        c.set();
        Host host(Launch{});
        Check(host.WaitStarted(), "the engine started");
        Check(WithPrefix(host.DwmRecord(), "20 ") == c.expected, "dark-mode attribute");
        Check(ChooseQuit(host), "ends through \"Salir\"");
    }

    g_case = "title bar follows changes";
    // Starts light so that the first recorded value is 0; each change then adds one more: 0, then
    // 1, then 0 again. Comparing the whole list also catches an extra write.
    SetDword(kThemeKey, L"AppsUseLightTheme", 1);
    Host host(Launch{});
    Check(host.WaitStarted(), "the engine started");
    HWND window = host.Window();
    SetDword(kThemeKey, L"AppsUseLightTheme", 0);
    SendMessageW(window, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
    Check(WithPrefix(host.DwmRecord(), "20 ") == std::vector<std::string>{"0", "1"},
          "the colourisation change reads the value again");
    SetDword(kThemeKey, L"AppsUseLightTheme", 1);
    DWORD_PTR ignored = 0;
    // The text's pointer is valid only here; for this system message Windows copies the string
    // into the receiving process. The timeout keeps a hung host from blocking the test.
    SendMessageTimeoutW(window, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"ImmersiveColorSet"),
                        SMTO_ABORTIFHUNG, 2000, &ignored);
    Check(WithPrefix(host.DwmRecord(), "20 ") == std::vector<std::string>{"0", "1", "0"},
          "the light/dark switch notice reads the value again");
    Check(ChooseQuit(host), "ends through \"Salir\"");
    DeleteValue(kThemeKey, L"AppsUseLightTheme");
}

} // namespace

int wmain()
{
    struct Test
    {
        const char *name;
        void (*run)();
    };
    const Test tests[] = {
        {"Utf16ToUtf8", &TestUtf16ToUtf8},
        {"the hand-over pipe's other end is this user's", &TestPipePeerUser},
        {"Win32Window in this process", &TestWin32WindowInProcess},
        {"resources", &TestResources},
        {"start-up at 96, 120 and 144 DPI", &TestStartUpAtDpi},
        {"close hides, icon brings back, \"Salir\" ends", &TestCloseHidesAndIconBringsBack},
        {"failing start ends with 1", &TestFailingStart},
        {"arguments reach the app's entry", &TestArguments},
        {"the vantelia: scheme is registered once", &TestUrlScheme},
        {"title bar theme", &TestTitleBarTheme},
    };
    for (const Test &test : tests) {
        g_case = test.name;
        // A test passes when the count has not moved; earlier failures do not mark it as failed.
        const int before = g_failures;
        const ULONGLONG start = GetTickCount64();
        test.run();
        std::printf("%s %s (%.1f s)\n", g_failures == before ? "PASS" : "FAIL", test.name,
                    (GetTickCount64() - start) / 1000.0);
        std::fflush(stdout);
    }
    std::printf("%d failure(s)\n", g_failures);
    return g_failures == 0 ? 0 : 1;
}
