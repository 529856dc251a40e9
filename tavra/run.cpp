// The game's run, and the one line of a fatal fault.
#include "tavra/run.h"

#include "assets/assets.h"
#include "blocker/blocker.h"
#include "platform/diagnostic.h"
#include "ui/application.h"

namespace tavra {
namespace {

int Fatal(const std::string& reason, ShowFatal show) {
    if (show != nullptr) {
        show(reason);
    } else {
        platform::Diagnose(reason);
    }
    return 1;
}

}  // namespace

int Run(platform::Platform* platform, const std::string& startError, ShowFatal show) {
    if (platform == nullptr) return Fatal(startError, show);
    // The pictures decode as the main window's controls load them, on this thread: decoding
    // them ahead beside the connection brought the first frame no sooner and cost 240 KiB.
    std::string failure;
    {
        ui::TApplication application(*platform);
        application.InstallResources(assets::ModuleResources());
        application.Title = "Tavra";
        application.CreateForm<TForm1>();
        application.Run();
        failure = application.Failure();
    }
    // Said once the game's windows are gone: on some systems the player answers it in a box.
    return failure.empty() ? 0 : Fatal(failure, show);
}

}  // namespace tavra
