// Test helpers that reach the system's windows without <windows.h>, for tests that also include
// the toolkit (whose names RGB, VK_*, MB_OK and IDOK the system header defines as macros).
#pragma once

#include <string>

namespace win32_testing {

// The backend's main window or box with this exact title, or null.
void* FindWindowTitled(const char* title);
// A press and release of the left button at a client point, as the system posts them.
void PostClick(void* window, int x, int y);
bool IsEnabled(void* window);
// This program's module handle, as the sound player is given it.
void* ProgramModule();
// The flags the game's sounds must be played with: resource lookup and asynchronous playback.
unsigned long ResourceAsyncFlags();

// What a box looked like while it was open, seen by a timer inside the loop that waits for it.
struct BoxSeen {
    bool seen = false;
    void* owner = nullptr;
    bool ownerEnabled = true;
    int centreOffsetX = 0, centreOffsetY = 0;  // box centre minus owner centre, doubled
};
// From now on, a timer looks for a box titled `title` owned by `main`, records it and closes
// it as its close button would. It gives up after a few seconds.
void WatchForBox(const char* title, void* main);
BoxSeen LastBoxSeen();

// The same for the system's own message box (MessageBox) titled `title`: its text, read before
// a timer answers it.
struct SystemBoxSeen {
    bool seen = false;
    std::string text;
};
void WatchForSystemBox(const char* title);
SystemBoxSeen LastSystemBoxSeen();

}  // namespace win32_testing
