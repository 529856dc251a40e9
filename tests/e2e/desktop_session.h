// A private X desktop for end-to-end tests: Xvfb of a chosen size, optionally a window manager
// (openbox) or an X resource database in it, and the game on SDL's choice of X11 driver.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "placement.h"
#include "screen.h"
#include "support/files.h"
#include "support/process.h"
#include "x_server.h"

namespace e2e {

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
    // The session's temporary folder, removed with it.
    const std::filesystem::path& folder() const { return dir_.path(); }

    // The game on the X server; `changes` adds or replaces variables.
    pid_t StartGame(
        const std::vector<std::pair<std::string, std::optional<std::string>>>& changes = {});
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
    void ClickAt(int screenX, int screenY) const;
    // Leaves the screen as it is now in `name`.png in the working folder, for a failure's report.
    void SaveScreen(const std::string& name) const;

private:
    test_support::TempDir dir_;
    XServer x_;
    pid_t openbox_ = 0, game_ = 0;
};

}  // namespace e2e
