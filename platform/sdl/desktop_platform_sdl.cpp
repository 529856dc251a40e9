// On Linux the desktop backend is the SDL one.
#include "platform/desktop_platform.h"

#include "platform/sdl/sdl_platform.h"

namespace platform {

struct DesktopStartup::Changes {
    SdlStartupEnvironment environment;
};

DesktopStartup::DesktopStartup() : changes_(std::make_unique<Changes>()) {}
DesktopStartup::~DesktopStartup() = default;

std::unique_ptr<Platform> CreateDesktopPlatform(std::string& error) {
    return CreateSdlPlatform(error);
}

}  // namespace platform
