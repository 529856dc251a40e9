// Tavra's entry: start the application, title it, create the main window and run until it closes.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "assets/assets.h"
#include "blocker/blocker.h"
#include "platform/desktop_platform.h"
#include "ui/application.h"

int main() {
    // Set up before the backend starts its threads and undone once it has connected: it changes
    // the environment.
    auto startup = std::make_optional<platform::DesktopStartup>();
    std::string error;
    // Outlives the application and its windows.
    const std::unique_ptr<platform::Platform> platform = platform::CreateDesktopPlatform(error);
    startup.reset();
    if (!platform) {
        std::fprintf(stderr, "tavra: %s\n", error.c_str());
        return 1;
    }
    // The pictures decode as the main window's controls load them. Decoding them ahead on a
    // thread of their own, beside the connection, was measured: no sooner at the first frame,
    // and about 240 KiB more resident.
    ui::TApplication application(*platform);
    application.InstallResources(assets::ModuleResources());
    application.Title = "Tavra";
    application.CreateForm<TForm1>();
    application.Run();
    if (!application.Failure().empty()) {
        std::fprintf(stderr, "tavra: %s\n", application.Failure().c_str());
        return 1;
    }
    return 0;
}
