// How the one end-to-end harness starts a game on its private X server and finds the game's
// client area there: the Linux game on SDL's X11 driver, or a Windows game under Wine.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/process.h"
#include "x_server.h"

namespace e2e {

// The screen point of a main window's client area, the top-left pixel the game draws.
struct ClientOrigin {
    int x = 0, y = 0;
};

class Launcher {
public:
    virtual ~Launcher() = default;

    // What the game is and runs on, and where a missing tool is installed from.
    virtual std::vector<std::string> Tools() const = 0;
    virtual std::string Installer() const = 0;
    // The game's command line; empty, with `problem` set, when the test was not given the game.
    virtual std::vector<std::string> Command(std::string& problem) const = 0;
    // The game's environment from the X server's; `home` is the harness's temporary folder.
    virtual test_support::Env Environment(test_support::Env env,
                                          const std::filesystem::path& home) const = 0;
    // Runs once the server is up, before the game starts; false, with `problem` set, on failure.
    virtual bool Prepare(const test_support::Env&, std::string&) const { return true; }
    // Where the client area of `w` lies when `w` is the game's main window.
    virtual std::optional<ClientOrigin> ClientOf(const Window& w) const = 0;
    // How long the main window may take to show.
    virtual int StartSeconds() const { return 30; }
    // Why the main window did not show, beside the game's stderr.
    virtual std::string NoWindowHint() const { return ""; }
};

// The Linux game (TAVRA_GAME) on SDL's X11 driver, its sound through SDL's disk driver into
// `home`/audio.raw; its window is exactly the client area, as there is no frame without a window
// manager and openbox reparents it.
class X11Launcher : public Launcher {
public:
    std::vector<std::string> Tools() const override;
    std::string Installer() const override { return "tools/install-deps.sh"; }
    std::vector<std::string> Command(std::string& problem) const override;
    test_support::Env Environment(test_support::Env env,
                                  const std::filesystem::path& home) const override;
    std::optional<ClientOrigin> ClientOf(const Window& w) const override;
};

}  // namespace e2e
