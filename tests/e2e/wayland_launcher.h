// The Linux game on its own Wayland backend, on a Wayland-only desktop nested in the harness's
// X server: weston or sway on their X11 backends, at an output scale, DISPLAY unset for the game.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "launcher.h"

namespace e2e {

struct WaylandDesktop {
    // weston leaves the title bar to the game; sway draws its own (xdg-decoration).
    enum Compositor { kWeston, kSway } compositor = kWeston;
    int scale = 1;
    // The output's size in layout pixels; the X screen is this at the scale, and just holds it,
    // as reading the screen is most of these tests' time.
    int width = 900, height = 740;
    // The game is handed a connection made for it (WAYLAND_SOCKET), as a compositor hands one
    // to a client it starts, instead of the socket's name.
    bool handOver = false;
    // The protocol's trace in the game's stderr (WAYLAND_DEBUG).
    bool trace = false;
};

class WaylandLauncher : public Launcher {
public:
    explicit WaylandLauncher(const WaylandDesktop& desktop)
        : desktop_(desktop), scale_(desktop.scale) {}
    ~WaylandLauncher() override;
    WaylandLauncher(const WaylandLauncher&) = delete;
    WaylandLauncher& operator=(const WaylandLauncher&) = delete;

    std::vector<std::string> Tools() const override;
    std::string Installer() const override { return "tools/install-deps.sh"; }
    std::vector<std::string> Command(std::string& problem) const override {
        return LinuxGame(problem);
    }
    ScreenSize Screen() const override {
        return {desktop_.width * desktop_.scale, desktop_.height * desktop_.scale};
    }
    // The compositor, ready once it has painted its desktop; the pointer then rests on its
    // corner, off where the game will show.
    bool StartDesktop(const XServer& x, const std::filesystem::path& home,
                      std::string& problem) override;
    test_support::Env Environment(test_support::Env env,
                                  const std::filesystem::path& home) const override;
    int HandOver(test_support::Env& env, std::string& problem) override;
    // The game's client area wherever the compositor put it, found on the screen by its counter
    // panels at the output's scale.
    std::optional<Placement> Find(const XServer& x, Window& main, Image& seen) const override;
    // Each press at its screen point, the pointer brought there from beside it: the compositor
    // sends a press to the surface the pointer has entered.
    void Press(const XServer& x, const Window& main, const Placement& at,
               const std::vector<std::pair<int, int>>& points) const override;
    int StartSeconds() const override { return 60; }

    // Ends the compositor under the running game.
    void EndCompositor() { test_support::End(compositor_); }
    // sway: a swaymsg command; its answer.
    std::string SwayCommand(const std::vector<std::string>& command) const;
    // sway: every output at a new scale, where the game is found from now on; swaymsg's answer.
    std::string SetOutputScale(int scale);

private:
    bool StartWeston(std::string& problem);
    bool StartSway(std::string& problem);
    // The compositor has painted its desktop: a corner pixel is no longer black.
    bool Painted(int x, int y) const;

    WaylandDesktop desktop_;
    int scale_;  // the output's now
    const XServer* x_ = nullptr;
    std::filesystem::path home_, runtime_;
    std::string socket_;
    pid_t compositor_ = 0;
};

}  // namespace e2e
