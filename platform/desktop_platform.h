// The desktop backend of the system the program was built for: SDL on Linux, Win32 on Windows.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

namespace platform {

// Null, with a one-line reason in error, when the desktop cannot be reached (no display).
std::unique_ptr<Platform> CreateDesktopPlatform(std::string& error);

}  // namespace platform
