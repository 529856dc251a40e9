// How the one end-to-end harness starts a game on its private X server and finds and presses the
// game's client area there: the Linux game on SDL's X11 driver, a Windows game under Wine, or
// the Linux game on its Wayland backend under a compositor nested in the X server.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "placement.h"
#include "support/process.h"
#include "x_server.h"

namespace e2e {

// The size of the X screen the harness starts for a launcher.
struct ScreenSize {
    int width = 1024, height = 768;
};

class Launcher {
public:
    virtual ~Launcher() = default;

    // What the game is and runs on, and where a missing tool is installed from.
    virtual std::vector<std::string> Tools() const = 0;
    virtual std::string Installer() const = 0;
    // The game's command line; empty, with `problem` set, when the test was not given the game.
    virtual std::vector<std::string> Command(std::string& problem) const = 0;
    virtual ScreenSize Screen() const { return {}; }
    // Starts what the game runs in on the X server `x`, once that is up (a compositor); `home`
    // is the harness's temporary folder. False, with `problem` set, on failure.
    virtual bool StartDesktop(const XServer&, const std::filesystem::path&, std::string&) {
        return true;
    }
    // The game's environment from the X server's; `home` is the harness's temporary folder.
    virtual test_support::Env Environment(test_support::Env env,
                                          const std::filesystem::path& home) const = 0;
    // Runs before each start of the game; false, with `problem` set, on failure.
    virtual bool Prepare(const test_support::Env&, std::string&) const { return true; }
    // A descriptor the game inherits at its next start, named in `env`; -1 for none, or on
    // failure with `problem` set. The harness closes it once the game has started.
    virtual int HandOver(test_support::Env&, std::string&) { return -1; }
    // Where the client area of the game's main window lies, once it shows. `main` holds the
    // window found before, if any, to find it again after a move; `seen` the screen it was found
    // on, when that was read.
    virtual std::optional<Placement> Find(const XServer& x, Window& main, Image& seen) const;
    // Where the client area of `w` lies when `w` is the game's main window.
    virtual std::optional<Placement> ClientOf(const Window&) const { return std::nullopt; }
    // Left-button presses at client points of the main window `main` placed `at`, in order.
    virtual void Press(const XServer& x, const Window& main, const Placement& at,
                       const std::vector<std::pair<int, int>>& points) const;
    // How long the main window may take to show.
    virtual int StartSeconds() const { return 30; }
    // Why the main window did not show, beside the game's stderr.
    virtual std::string NoWindowHint() const { return ""; }
};

// The Linux game's command line: TAVRA_GAME, which CTest sets.
std::vector<std::string> LinuxGame(std::string& problem);

// The Linux game (TAVRA_GAME) on SDL's X11 driver, its sound through SDL's disk driver into
// `home`/audio.raw; its window is exactly the client area, as there is no frame without a window
// manager and openbox reparents it.
class X11Launcher : public Launcher {
public:
    std::vector<std::string> Tools() const override;
    std::string Installer() const override { return "tools/install-deps.sh"; }
    std::vector<std::string> Command(std::string& problem) const override {
        return LinuxGame(problem);
    }
    test_support::Env Environment(test_support::Env env,
                                  const std::filesystem::path& home) const override;
    std::optional<Placement> ClientOf(const Window& w) const override;
};

}  // namespace e2e
