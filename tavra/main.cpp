// Tavra's entry: start the application, title it, create the main window and run until it closes.
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "assets/assets.h"
#include "blocker/blocker.h"
#include "platform/sdl/sdl_platform.h"
#include "ui/picture.h"
#include "ui/resources.h"

int main() {
    ui::InstallResources(assets::ModuleResources());
    // The pictures decode on the second core while SDL connects to the display.
    std::thread preload(ui::PreloadPictures);
    std::string error;
    std::unique_ptr<platform::Platform> platform = platform::CreateSdlPlatform(error);
    preload.join();
    if (!platform) {
        std::fprintf(stderr, "tavra: %s\n", error.c_str());
        return 1;
    }
    ui::TApplication application(*platform);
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
