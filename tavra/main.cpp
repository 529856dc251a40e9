// Tavra's entry: start the application, title it, create the main window and run until it closes.
#include <cstdio>
#include <memory>
#include <string>

#include "assets/assets.h"
#include "blocker/blocker.h"
#include "platform/sdl/sdl_platform.h"
#include "ui/resources.h"

int main() {
    std::string error;
    std::unique_ptr<platform::Platform> platform = platform::CreateSdlPlatform(error);
    if (!platform) {
        std::fprintf(stderr, "tavra: %s\n", error.c_str());
        return 1;
    }
    ui::InstallResources(assets::ModuleResources());
    ui::TApplication application(*platform);
    application.Initialize();
    application.Title = "Tavra";
    application.CreateForm<TForm1>();
    application.Run();
    return 0;
}
