// The desktop backend of the system the program was built for: SDL or Wayland on Linux (the
// display-choice table decides), Win32 on Windows.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

namespace platform {

// What the backend changes in the process to start faster, undone when this ends. It may change
// the environment, so create it before the program starts any thread and destroy it after
// CreateDesktopPlatform, once those threads have ended again.
class DesktopStartup {
public:
    DesktopStartup();
    ~DesktopStartup();
    DesktopStartup(const DesktopStartup&) = delete;
    DesktopStartup& operator=(const DesktopStartup&) = delete;

private:
    struct Changes;
    std::unique_ptr<Changes> changes_;
};

// Null, with a one-line reason in error, when the desktop cannot be reached (no display).
std::unique_ptr<Platform> CreateDesktopPlatform(std::string& error);

// Shows the program's fatal fault, worded by the program, where this system's player looks:
// one line on stderr; on Windows also a message box, since the game is a GUI program with no
// console. Returns once the player has seen it (the box answered).
void ShowFatal(const std::string& reason);

}  // namespace platform
