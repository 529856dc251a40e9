// On Linux the desktop backend is the SDL one.
#include "platform/desktop_platform.h"

#include <malloc.h>

#include "platform/sdl/sdl_platform.h"

namespace platform {

struct DesktopStartup::Changes {
    SdlStartupEnvironment environment;
};

DesktopStartup::DesktopStartup() : changes_(std::make_unique<Changes>()) {
#ifdef M_ARENA_MAX
    // One malloc arena for every thread: the few threads (sound, the web link's watcher) allocate
    // little and rarely, and an arena of their own would keep pages of its own. Set before any
    // thread starts, for the whole run.
    mallopt(M_ARENA_MAX, 1);
#endif
}
DesktopStartup::~DesktopStartup() = default;

std::unique_ptr<Platform> CreateDesktopPlatform(std::string& error) {
    return CreateSdlPlatform(error);
}

}  // namespace platform
