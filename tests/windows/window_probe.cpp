// Test helpers that reach the system's windows, kept apart from the toolkit's headers.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
#include <mmsystem.h>

#include <gtest/gtest.h>

#include <string>

#include "window_probe.h"

namespace win32_testing {
namespace {

struct Watch {
    const char* title = nullptr;
    HWND main = nullptr;
    int ticks = 0;
    BoxSeen seen;
};
Watch watch;

// Under Wine every process shares the default desktop, and its windows are shown through the
// display of whichever program first opened it, possibly a suite run without one or another
// test's X server long gone. A desktop of this program's own is opened on its own display.
class OwnDesktop : public ::testing::Environment {
public:
    void SetUp() override {
        HMODULE ntdll = GetModuleHandleA("ntdll.dll");
        if (!ntdll || !GetProcAddress(ntdll, "wine_get_version"))
            return;  // the system's desktop is the user's
        const std::string name = "tavra-test-" + std::to_string(GetCurrentProcessId());
        HDESK desktop = CreateDesktopA(name.c_str(), nullptr, nullptr, 0, GENERIC_ALL, nullptr);
        ASSERT_NE(desktop, nullptr) << "error " << GetLastError();
        ASSERT_TRUE(SetThreadDesktop(desktop)) << "error " << GetLastError();
    }
};
[[maybe_unused]] const ::testing::Environment* const ownDesktop =
    ::testing::AddGlobalTestEnvironment(new OwnDesktop);

void CALLBACK Inspect(HWND, UINT, UINT_PTR timer, DWORD) {
    ++watch.ticks;
    if (HWND box = FindWindowA("TavraDialog", watch.title)) {
        watch.seen.seen = true;
        watch.seen.owner = GetWindow(box, GW_OWNER);
        watch.seen.ownerEnabled = IsWindowEnabled(watch.main) != FALSE;
        RECT b{}, m{};
        GetWindowRect(box, &b);
        GetWindowRect(watch.main, &m);
        watch.seen.centreOffsetX = (b.left + b.right) - (m.left + m.right);
        watch.seen.centreOffsetY = (b.top + b.bottom) - (m.top + m.bottom);
        PostMessageA(box, WM_CLOSE, 0, 0);
        KillTimer(nullptr, timer);
    } else if (watch.ticks > 400) {
        KillTimer(nullptr, timer);  // no box after seconds: the test fails instead of hanging
    }
}

struct SystemWatch {
    const char* title = nullptr;
    int ticks = 0;
    SystemBoxSeen seen;
};
SystemWatch systemWatch;

void CALLBACK InspectSystemBox(HWND, UINT, UINT_PTR timer, DWORD) {
    ++systemWatch.ticks;
    // The system's dialog class; the text is its static control 0xFFFF.
    if (HWND box = FindWindowA("#32770", systemWatch.title)) {
        char text[512] = {};
        GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
        systemWatch.seen.seen = true;
        systemWatch.seen.text = text;
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        KillTimer(nullptr, timer);
    } else if (systemWatch.ticks > 400) {
        KillTimer(nullptr, timer);
    }
}

}  // namespace

void WatchForSystemBox(const char* title) {
    systemWatch = SystemWatch{title, 0, {}};
    SetTimer(nullptr, 0, 25, InspectSystemBox);
}

SystemBoxSeen LastSystemBoxSeen() { return systemWatch.seen; }

void* FindWindowTitled(const char* title) {
    HWND found = FindWindowA("TavraWindow", title);
    return found ? found : FindWindowA("TavraDialog", title);
}

void PostClick(void* window, int x, int y) {
    HWND hwnd = static_cast<HWND>(window);
    const LPARAM at = MAKELPARAM(x, y);
    PostMessageA(hwnd, WM_MOUSEMOVE, 0, at);
    PostMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageA(hwnd, WM_LBUTTONUP, 0, at);
}

bool IsEnabled(void* window) { return IsWindowEnabled(static_cast<HWND>(window)) != FALSE; }

void* ProgramModule() { return GetModuleHandleA(nullptr); }

unsigned long ResourceAsyncFlags() { return SND_RESOURCE | SND_ASYNC; }

void WatchForBox(const char* title, void* main) {
    watch = Watch{title, static_cast<HWND>(main), 0, {}};
    SetTimer(nullptr, 0, 25, Inspect);
}

BoxSeen LastBoxSeen() { return watch.seen; }

}  // namespace win32_testing
