// Tavra's entry: start the application, title it, create the main window and run until it closes.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "assets/assets.h"
#include "blocker/blocker.h"
#include "platform/desktop_platform.h"
#include "ui/application.h"

int main() {
    std::unique_ptr<platform::Platform> platform;  // outlives the application and its windows
    ui::TApplication application;
    application.InstallResources(assets::ModuleResources());
    // Set up before the thread starts and undone after it has ended: it changes the environment.
    auto startup = std::make_optional<platform::DesktopStartup>();
    // The pictures decode on the second core while the backend connects to the display.
    std::thread preload(
        [&application] { application.Pictures().Preload(application.Resources()); });
    std::string error;
    platform = platform::CreateDesktopPlatform(error);
    preload.join();
    startup.reset();
    if (!platform) {
        std::fprintf(stderr, "tavra: %s\n", error.c_str());
        return 1;
    }
    application.SetPlatform(*platform);
    application.Initialize();
    application.Title = "Tavra";
    application.CreateForm<TForm1>();
    application.Run();
    if (!application.Failure().empty()) {
        std::fprintf(stderr, "tavra: %s\n", application.Failure().c_str());
        return 1;
    }
    return 0;
}
