// Tavra's entry: reach the desktop, then run the game there (tavra/run.h says how it ends).
#include <memory>
#include <optional>
#include <string>

#include "platform/desktop_platform.h"
#include "tavra/run.h"

int main() {
    // Set up before the backend starts its threads and undone once it has connected: it changes
    // the environment.
    auto startup = std::make_optional<platform::DesktopStartup>();
    std::string error;
    // Outlives the application and its windows.
    const std::unique_ptr<platform::Platform> platform = platform::CreateDesktopPlatform(error);
    startup.reset();
    return tavra::Run(platform.get(), error, platform::ShowFatal);
}
