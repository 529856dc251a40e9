// A private desktop for end-to-end tests: Xvfb of a chosen size, optionally a window manager
// (openbox), an X resource database, or a Wayland compositor (weston) in it, and the game.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "screen.h"
#include "support/files.h"
#include "support/process.h"
#include "x_server.h"

namespace e2e {

// Where the game's 761 x 562 layout lies on the screen, and how many screen pixels a layout
// pixel takes.
struct Placement {
    int x = 0, y = 0, scale = 1;
    int ScreenX(int layoutX) const { return x + layoutX * scale; }
    int ScreenY(int layoutY) const { return y + layoutY * scale; }
};

class DesktopSession {
public:
    DesktopSession(int width, int height);
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    // Empty when the session is usable; else why not. `missingTool` says to skip, not fail.
    std::string problem;
    bool missingTool = false;

    bool Require(const std::vector<std::string>& tools);
    bool StartOpenbox();
    bool MergeResources(const std::string& resources);  // as a session's xrdb does
    // weston on its X11 backend, one output of `width` x `height` logical pixels at `scale`.
    bool StartWeston(int scale, int width, int height);
    void EndWeston() { test_support::End(weston_); }
    // sway on its X11 backend (pixman), its desktop one colour (`background`, "#rrggbb"), its
    // output at `scale` and, unless 0, `width` x `height` pixels; as the user nobody when this
    // runs as root, which sway refuses to be.
    bool StartSway(const std::string& background, int scale = 1, int width = 0, int height = 0);
    // A swaymsg command to the sway started here; its output.
    std::string SwayCommand(const std::vector<std::string>& command) const;
    const std::string& waylandSocket() const { return waylandSocket_; }
    const std::filesystem::path& runtimeDir() const {
        return waylandRuntime_.empty() ? dir_.path() : waylandRuntime_;
    }

    // The game on X11 (DISPLAY set) or, after StartWeston, on Wayland only (DISPLAY unset);
    // `changes` adds or replaces variables. `extraFd` is left open in the game when >= 0.
    pid_t StartGame(
        const std::vector<std::pair<std::string, std::optional<std::string>>>& changes = {},
        int extraFd = -1);
    pid_t game() const { return game_; }
    std::string GameErrors() const;
    // For a game whose window never came as expected: its stderr, whether it still runs and where
    // it waits, its windows on the server and the server's resources.
    std::string GameReport() const;
    void EndGame() { test_support::End(game_); }
    // The game's exit status once it has ended by itself within `seconds`.
    std::optional<int> AwaitGameExit(int seconds) {
        const auto status = test_support::AwaitExit(game_, seconds);
        if (status) game_ = 0;
        return status;
    }

    test_support::Env ToolEnv() const;
    test_support::Result Tool(const std::vector<std::string>& args) const;
    // Top-level client windows titled exactly `title` (openbox reparents them), with geometry.
    std::vector<Window> Windows(const std::string& title) const;
    Image Capture() const;
    // The game's layout on the screen, found by its two dark counter panels at the given scale.
    std::optional<Placement> Locate(const Image& screen, int scale) const;
    // The layout's 761 x 562 pixels, one sample from each scale x scale block.
    Image Layout(const Image& screen, const Placement& at) const;
    // True when every block of `scale` x `scale` screen pixels of the layout is one colour.
    bool WholeBlocks(const Image& screen, const Placement& at) const;
    void ClickAt(int screenX, int screenY) const;
    // Leaves the screen as it is now in `name`.png in the working folder, for a failure's report.
    void SaveScreen(const std::string& name) const;

private:
    test_support::TempDir dir_;
    XServer x_;
    pid_t openbox_ = 0, weston_ = 0, sway_ = 0, game_ = 0;
    std::string waylandSocket_;
    std::filesystem::path waylandRuntime_;  // a compositor's own, when not dir_
};

}  // namespace e2e
