// The desktop backend of the Windows build: Win32 and GDI.
#include "platform/desktop_platform.h"

#include "platform/win32/win32_platform.h"

namespace platform {

// Windows needs nothing changed in the process to start.
struct DesktopStartup::Changes {};

DesktopStartup::DesktopStartup() = default;
DesktopStartup::~DesktopStartup() = default;

std::unique_ptr<Platform> CreateDesktopPlatform(std::string& error) {
    return CreateWin32Platform(error);
}

void ShowFatal(const std::string& reason) { ShowWin32Fatal(reason); }

}  // namespace platform
