// The game's run, and the one line of a fatal fault.
#include "tavra/run.h"

#include "assets/assets.h"
#include "blocker/blocker.h"
#include "platform/diagnostic.h"
#include "ui/application.h"

namespace tavra {
namespace {

int Fatal(const std::string& reason) {
    platform::Diagnose(reason);
    return 1;
}

}  // namespace

int Run(platform::Platform* platform, const std::string& startError) {
    if (platform == nullptr) return Fatal(startError);
    // The pictures decode as the main window's controls load them, on this thread: decoding
    // them ahead beside the connection brought the first frame no sooner and cost 240 KiB.
    ui::TApplication application(*platform);
    application.InstallResources(assets::ModuleResources());
    application.Title = "Tavra";
    application.CreateForm<TForm1>();
    application.Run();
    // The reason outlives the application, whose forms go first.
    const std::string failure = application.Failure();
    return failure.empty() ? 0 : Fatal(failure);
}

}  // namespace tavra
