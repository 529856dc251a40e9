// Starting weston or sway in the harness's X server, the game on Wayland inside, and finding and
// pressing it on the compositor's output.
#include "wayland_launcher.h"

#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

#include "support/eventually.h"
#include "support/files.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using test_support::WithVariable;

// A connection to the compositor's socket, made the way a compositor's launcher makes one for
// its client; -1 when it cannot be made.
int Connect(const fs::path& socket) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

WaylandLauncher::~WaylandLauncher() { test_support::End(compositor_); }

std::vector<std::string> WaylandLauncher::Tools() const {
    if (desktop_.compositor == WaylandDesktop::kSway)
        return {"sway", "swaymsg", "Xvfb", "xdotool", "convert"};
    return {"weston", "Xvfb", "xdotool", "convert"};
}

bool WaylandLauncher::StartDesktop(const XServer& x, const fs::path& home, std::string& problem) {
    x_ = &x;
    home_ = home;
    const bool started =
        desktop_.compositor == WaylandDesktop::kSway ? StartSway(problem) : StartWeston(problem);
    if (started) x.Tool({"xdotool", "mousemove", "--sync", "1", "1"});
    return started;
}

bool WaylandLauncher::Painted(int x, int y) const {
    const Image screen = x_->Capture();
    return screen.Valid() && !(screen.At(x, y) == Rgb{0, 0, 0});
}

bool WaylandLauncher::StartWeston(std::string& problem) {
    runtime_ = home_;
    socket_ = "tavra-e2e-" + std::to_string(getpid());
    test_support::Env env = WithVariable(x_->ToolEnv(), "XDG_RUNTIME_DIR", runtime_.string());
    env = WithVariable(env, "WAYLAND_DISPLAY", std::nullopt);
    const std::string log = (home_ / "weston.log").string();
    compositor_ = test_support::Spawn(
        {"weston", "--backend=x11-backend.so", "--width=" + std::to_string(desktop_.width),
         "--height=" + std::to_string(desktop_.height), "--scale=" + std::to_string(desktop_.scale),
         "--socket=" + socket_, "--idle-time=0",
         // Its GL renderer on llvmpipe at times stops repainting here.
         "--use-pixman"},
        env, log, log);
    // Ready for clients once its shell has drawn the wallpaper: a client that comes earlier can
    // be left with a black window.
    if (compositor_ == 0 ||
        !test_support::Eventually([&] { return fs::exists(runtime_ / socket_); }, 30) ||
        !test_support::Eventually([&] { return Painted(2, Screen().height - 2); }, 30)) {
        problem = "weston did not start: " + test_support::ReadFile(log);
        return false;
    }
    return true;
}

bool WaylandLauncher::StartSway(std::string& problem) {
    // A runtime folder of sway's own, inside ours, which its user must be able to reach.
    runtime_ = home_ / "sway";
    fs::create_directory(runtime_);
    const bool root = geteuid() == 0;
    if (root) {
        const passwd* nobody = getpwnam("nobody");
        if (!nobody || chown(runtime_.c_str(), nobody->pw_uid, nobody->pw_gid) != 0 ||
            chmod(home_.c_str(), 0711) != 0) {
            problem = "cannot give the user nobody a runtime folder for sway";
            return false;
        }
    }
    chmod(runtime_.c_str(), 0700);
    // One colour for its desktop, and its output just the X screen.
    const auto config = home_ / "sway.conf";
    std::ofstream(config) << "output * bg #204060 solid_color\n"
                          << "output * scale " << desktop_.scale << "\n"
                          << "output * mode " << Screen().width << "x" << Screen().height << "\n";
    chmod(config.c_str(), 0644);
    test_support::Env env{"PATH=/usr/bin:/bin",        "DISPLAY=" + x_->display(),
                          "HOME=" + runtime_.string(), "XDG_RUNTIME_DIR=" + runtime_.string(),
                          "WLR_BACKENDS=x11",          "WLR_RENDERER=pixman"};
    // As the user nobody when this runs as root, which sway refuses to be.
    std::vector<std::string> args{"sway", "--config", config.string()};
    if (root)
        args.insert(args.begin(),
                    {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"});
    const std::string log = (home_ / "sway.log").string();
    compositor_ = test_support::Spawn(args, env, log, log);
    // Ready once its socket is there and it has painted its desktop.
    const auto socket = [&]() -> std::string {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(runtime_, error)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("wayland-", 0) == 0 && name.find('.') == std::string::npos) return name;
        }
        return "";
    };
    if (compositor_ == 0 || !test_support::Eventually([&] { return !socket().empty(); }, 30) ||
        !test_support::Eventually([&] { return Painted(2, 2); }, 30)) {
        problem = "sway did not start: " + test_support::ReadFile(log);
        return false;
    }
    socket_ = socket();
    return true;
}

test_support::Env WaylandLauncher::Environment(test_support::Env env, const fs::path& home) const {
    env = WithVariable(env, "DISPLAY", std::nullopt);
    env = WithVariable(env, "XDG_RUNTIME_DIR", runtime_.string());
    env = WithVariable(env, "WAYLAND_DISPLAY", socket_);
    env = WithVariable(env, "SDL_VIDEODRIVER", std::nullopt);
    env = WithVariable(env, "SDL_AUDIODRIVER", "disk");
    env = WithVariable(env, "SDL_DISKAUDIOFILE", (home / "audio.raw").string());
    if (desktop_.trace) env = WithVariable(env, "WAYLAND_DEBUG", "1");
    return env;
}

int WaylandLauncher::HandOver(test_support::Env& env, std::string& problem) {
    if (!desktop_.handOver) return -1;
    const int fd = Connect(runtime_ / socket_);
    if (fd < 0) {
        problem = "cannot connect to the compositor";
        return -1;
    }
    env = WithVariable(env, "WAYLAND_DISPLAY", std::nullopt);
    env = WithVariable(env, "WAYLAND_SOCKET", std::to_string(fd));
    return fd;
}

std::optional<Placement> WaylandLauncher::Find(const XServer& x, Window&, Image& seen) const {
    seen = x.Capture();
    return Locate(seen, scale_);
}

void WaylandLauncher::Press(const XServer& x, const Window&, const Placement& at,
                            const std::vector<std::pair<int, int>>& points) const {
    std::vector<std::string> args{"xdotool"};
    for (auto [px, py] : points) {
        const int sx = at.ScreenX(px), sy = at.ScreenY(py);
        // Beside the point first: a move to where the pointer already is never ends with --sync.
        for (const std::string& a :
             {std::string("mousemove"), std::to_string(sx + 1), std::to_string(sy + 1),
              std::string("mousemove"), std::string("--sync"), std::to_string(sx),
              std::to_string(sy), std::string("click"), std::string("1")})
            args.push_back(a);
    }
    x.Tool(args);
}

std::string WaylandLauncher::SwayCommand(const std::vector<std::string>& command) const {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(runtime_, error)) {
        if (entry.path().filename().string().rfind("sway-ipc.", 0) != 0) continue;
        std::vector<std::string> args{"swaymsg", "-s", entry.path().string()};
        args.insert(args.end(), command.begin(), command.end());
        return x_->Tool(args).out;
    }
    return "";
}

std::string WaylandLauncher::SetOutputScale(int scale) {
    scale_ = scale;
    return SwayCommand({"output", "*", "scale", std::to_string(scale)});
}

}  // namespace e2e
