// The Linux game's launcher for the end-to-end harness.
#include "launcher.h"

#include "screen.h"
#include "support/files.h"

namespace e2e {

// Describes the native Linux game to the harness: the tools it needs, its command from TAVRA_GAME,
// an SDL environment that draws on X11 and writes audio to a file in the test's folder, and where
// a found window's client area starts.
std::vector<std::string> X11Launcher::Tools() const {
    return {"Xvfb", "xdotool", "xwininfo", "convert"};
}

std::vector<std::string> X11Launcher::Command(std::string& problem) const {
    const std::string game = test_support::Setting("TAVRA_GAME");
    if (game.empty()) problem = "TAVRA_GAME is set by CTest; run through ctest";
    if (game.empty()) return {};
    return {game};
}

test_support::Env X11Launcher::Environment(test_support::Env env,
                                           const std::filesystem::path& home) const {
    env = test_support::WithVariable(env, "SDL_VIDEODRIVER", "x11");
    env = test_support::WithVariable(env, "SDL_AUDIODRIVER", "disk");
    return test_support::WithVariable(env, "SDL_DISKAUDIOFILE", (home / "audio.raw").string());
}

std::optional<ClientOrigin> X11Launcher::ClientOf(const Window& w) const {
    // Only a window of exactly the client size matches, and its corner is taken as the client
    // origin.
    if (w.width != kClientWidth || w.height != kClientHeight) return std::nullopt;
    return ClientOrigin{w.x, w.y};
}

}  // namespace e2e
