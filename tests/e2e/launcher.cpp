// The launchers' common finding and pressing of an X window, and the Linux game's launcher.
#include "launcher.h"

#include "screen.h"
#include "support/files.h"

namespace e2e {

std::optional<Placement> Launcher::Find(const XServer& x, Window& main, Image&) const {
    std::optional<Placement> found;
    for (const Window& w : x.Windows("Tavra")) {
        if (!main.id.empty() && w.id != main.id) continue;
        if (const auto at = ClientOf(w)) {
            main = w;
            found = at;
        }
    }
    return found;
}

void Launcher::Press(const XServer& x, const Window& main, const Placement& at,
                     const std::vector<std::pair<int, int>>& points) const {
    // Pressed relative to the window, which a window manager may have moved since.
    std::vector<std::pair<int, int>> inWindow;
    for (auto [px, py] : points) inWindow.emplace_back(at.x - main.x + px, at.y - main.y + py);
    x.Click(main.id, inWindow);
}

std::vector<std::string> LinuxGame(std::string& problem) {
    const std::string game = test_support::Setting("TAVRA_GAME");
    if (game.empty()) problem = "TAVRA_GAME is set by CTest; run through ctest";
    if (game.empty()) return {};
    return {game};
}

std::vector<std::string> X11Launcher::Tools() const {
    return {"Xvfb", "xdotool", "xwininfo", "convert"};
}

test_support::Env X11Launcher::Environment(test_support::Env env,
                                           const std::filesystem::path& home) const {
    env = test_support::WithVariable(env, "SDL_VIDEODRIVER", "x11");
    env = test_support::WithVariable(env, "SDL_AUDIODRIVER", "disk");
    return test_support::WithVariable(env, "SDL_DISKAUDIOFILE", (home / "audio.raw").string());
}

std::optional<Placement> X11Launcher::ClientOf(const Window& w) const {
    if (w.width != kClientWidth || w.height != kClientHeight) return std::nullopt;
    return Placement{w.x, w.y};
}

}  // namespace e2e
