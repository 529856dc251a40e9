// The Windows backend of the platform interface, on Win32 and GDI.
//
// Implements every call: windows with a DIB blit of the frame, a message wait up to the
// deadline, the tick count and the local time, PlaySoundA on the executable's WAVE
// resources (the name is what is played, the bytes are ignored), ShellExecuteA "open" (in the
// ANSI code page), the shipped files beside the executable.
// Failure: none (the default). Lacks: the icon pixels of a WindowRequest (the window takes
// MAINICON from the executable instead).
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

namespace platform {

// Null, with a one-line reason in error, when the window class cannot be registered.
std::unique_ptr<Platform> CreateWin32Platform(std::string& error);

// The fatal line on stderr, where there is one (started from a console or with stderr
// redirected), and in the system's error box titled "Tavra", whose answer it waits for.
void ShowWin32Fatal(const std::string& reason);

}  // namespace platform
