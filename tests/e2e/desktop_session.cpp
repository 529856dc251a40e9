// The private desktop of the window-manager, HiDPI and Wayland tests: servers started and ended
// by PID, the game found on screen by its counter panels.
#include "desktop_session.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/eventually.h"

namespace e2e {
namespace {

constexpr int kLayoutWidth = kClientWidth, kLayoutHeight = kClientHeight;
constexpr Rgb kCounterPanel{64, 0, 64};
// The panels' inner area in the layout (inside their 1-pixel lowered edge): the left edge of
// the move counter's and the top of both.
constexpr int kPanelsLeft = designed::kMovesCounter.left + 1,
              kPanelsTop = designed::kMovesCounter.top + 1,
              kPanelsRight = designed::kTimeCounter.left + designed::kTimeCounter.width - 1;

std::string Game() {
    const char* game = std::getenv("TAVRA_GAME");
    return game ? game : "tavra";
}

}  // namespace

DesktopSession::DesktopSession(int width, int height) : x_(width, height) {
    if (!x_.Started()) problem = "Xvfb did not start";
}

DesktopSession::~DesktopSession() {
    test_support::End(game_);
    test_support::End(weston_);
    test_support::End(sway_);
    test_support::End(openbox_);
}

bool DesktopSession::Require(const std::vector<std::string>& tools) {
    for (const std::string& tool : tools)
        if (!test_support::OnPath(tool)) {
            missingTool = true;
            problem = tool + " is not installed (tools/install-deps.sh installs it)";
            return false;
        }
    return problem.empty();
}

test_support::Env DesktopSession::ToolEnv() const { return x_.ToolEnv(); }

test_support::Result DesktopSession::Tool(const std::vector<std::string>& args) const {
    return x_.Tool(args);
}

bool DesktopSession::StartOpenbox() {
    openbox_ = test_support::Spawn({"openbox", "--sm-disable"}, ToolEnv());
    // Openbox has taken the screen once it names itself on the root window.
    if (openbox_ == 0 ||
        !test_support::Eventually(
            [&] {
                return Tool({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).out.find("window id") !=
                       std::string::npos;
            },
            20)) {
        problem = "openbox did not start";
        return false;
    }
    return true;
}

bool DesktopSession::MergeResources(const std::string& resources) {
    std::vector<std::string> args{"timeout", "60", "xrdb", "-merge"};
    if (test_support::Run(args, ToolEnv(), resources).status != 0) {
        problem = "xrdb -merge failed";
        return false;
    }
    return true;
}

bool DesktopSession::StartWeston(int scale, int width, int height) {
    waylandSocket_ = "tavra-e2e-" + std::to_string(getpid());
    test_support::Env env =
        test_support::WithVariable(ToolEnv(), "XDG_RUNTIME_DIR", dir_.path().string());
    env = test_support::WithVariable(env, "WAYLAND_DISPLAY", std::nullopt);
    const std::string log = (dir_.path() / "weston.log").string();
    weston_ = test_support::Spawn(
        {"weston", "--backend=x11-backend.so", "--width=" + std::to_string(width),
         "--height=" + std::to_string(height), "--scale=" + std::to_string(scale),
         "--socket=" + waylandSocket_, "--idle-time=0",
         // Its GL renderer on llvmpipe at times stops repainting here.
         "--use-pixman"},
        env, log, log);
    const auto socket = dir_.path() / waylandSocket_;
    // Ready for clients once its shell has drawn the wallpaper: a client that comes earlier can
    // be left with a black window.
    if (weston_ == 0 ||
        !test_support::Eventually([&] { return std::filesystem::exists(socket); }, 30) ||
        !test_support::Eventually(
            [&] {
                const Image screen = Capture();
                return screen.Valid() && !(screen.At(2, height * scale - 2) == Rgb{0, 0, 0});
            },
            30)) {
        problem = "weston did not start: " + test_support::ReadFile(log);
        return false;
    }
    return true;
}

bool DesktopSession::StartSway(const std::string& background, int scale, int width, int height) {
    // A runtime folder of sway's own, inside ours, which its user must be able to reach.
    waylandRuntime_ = dir_.path() / "sway";
    std::filesystem::create_directory(waylandRuntime_);
    const bool root = geteuid() == 0;
    if (root) {
        const passwd* nobody = getpwnam("nobody");
        if (!nobody || chown(waylandRuntime_.c_str(), nobody->pw_uid, nobody->pw_gid) != 0 ||
            chmod(dir_.path().c_str(), 0711) != 0) {
            problem = "cannot give the user nobody a runtime folder for sway";
            return false;
        }
    }
    chmod(waylandRuntime_.c_str(), 0700);
    const auto config = dir_.path() / "sway.conf";
    std::ofstream(config) << "output * bg " << background << " solid_color\n"
                          << "output * scale " << scale << "\n";
    if (width > 0)
        std::ofstream(config, std::ios::app) << "output * mode " << width << "x" << height << "\n";
    chmod(config.c_str(), 0644);
    test_support::Env env{"PATH=/usr/bin:/bin",
                          "DISPLAY=" + x_.display(),
                          "HOME=" + waylandRuntime_.string(),
                          "XDG_RUNTIME_DIR=" + waylandRuntime_.string(),
                          "WLR_BACKENDS=x11",
                          "WLR_RENDERER=pixman"};
    std::vector<std::string> args{"sway", "--config", config.string()};
    if (root)
        args.insert(args.begin(),
                    {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"});
    const std::string log = (dir_.path() / "sway.log").string();
    sway_ = test_support::Spawn(args, env, log, log);
    // Ready once its socket is there and it has painted its desktop.
    const auto socket = [&]() -> std::string {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(waylandRuntime_, error)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("wayland-", 0) == 0 && name.find('.') == std::string::npos) return name;
        }
        return "";
    };
    if (sway_ == 0 || !test_support::Eventually([&] { return !socket().empty(); }, 30) ||
        !test_support::Eventually(
            [&] {
                const Image screen = Capture();
                return screen.Valid() && !(screen.At(2, 2) == Rgb{0, 0, 0});
            },
            30)) {
        problem = "sway did not start: " + test_support::ReadFile(log);
        return false;
    }
    waylandSocket_ = socket();
    return true;
}

std::string DesktopSession::SwayCommand(const std::vector<std::string>& command) const {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(waylandRuntime_, error)) {
        if (entry.path().filename().string().rfind("sway-ipc.", 0) != 0) continue;
        std::vector<std::string> args{"swaymsg", "-s", entry.path().string()};
        args.insert(args.end(), command.begin(), command.end());
        return Tool(args).out;
    }
    return "";
}

pid_t DesktopSession::StartGame(
    const std::vector<std::pair<std::string, std::optional<std::string>>>& changes, int extraFd) {
    test_support::Env env = ToolEnv();
    if (!waylandSocket_.empty()) {
        env = test_support::WithVariable(env, "DISPLAY", std::nullopt);
        env = test_support::WithVariable(env, "XDG_RUNTIME_DIR", runtimeDir().string());
        env = test_support::WithVariable(env, "WAYLAND_DISPLAY", waylandSocket_);
    }
    env = test_support::WithVariable(env, "SDL_VIDEODRIVER", std::nullopt);
    // The disk driver, as in the other end-to-end tests: sound plays into a file of its own.
    env = test_support::WithVariable(env, "SDL_AUDIODRIVER", "disk");
    env =
        test_support::WithVariable(env, "SDL_DISKAUDIOFILE", (dir_.path() / "audio.raw").string());
    for (const auto& [name, value] : changes) env = test_support::WithVariable(env, name, value);
    // Spawn closes nothing it was not asked to, so a descriptor without close-on-exec is inherited.
    if (extraFd >= 0) fcntl(extraFd, F_SETFD, 0);
    game_ =
        test_support::Spawn({Game()}, env, "/dev/null", (dir_.path() / "game-stderr.txt").string());
    return game_;
}

std::string DesktopSession::GameErrors() const {
    return test_support::ReadFile(dir_.path() / "game-stderr.txt");
}

std::string DesktopSession::GameReport() const {
    std::string report = "stderr: \"" + GameErrors() + "\"\n";
    const std::string proc = "/proc/" + std::to_string(game_);
    if (game_ <= 0 || !std::filesystem::exists(proc)) {
        report += "the game is not running\n";
    } else {
        report += "the game runs, its main thread waiting in " +
                  test_support::ReadFile(proc + "/wchan") + "\n";
    }
    std::istringstream tree(Tool({"xwininfo", "-root", "-tree"}).out);
    for (std::string line; std::getline(tree, line);)
        if (line.find("\"Tavra\"") != std::string::npos) report += "window" + line + "\n";
    const std::string root = Tool({"xwininfo", "-root"}).out;
    const auto size = root.find("-geometry");
    if (size != std::string::npos) report += "screen" + root.substr(size + 9);
    report += "resources: " + Tool({"xrdb", "-query"}).out;
    return report;
}

std::vector<Window> DesktopSession::Windows(const std::string& title) const {
    return x_.Windows(title);
}

Image DesktopSession::Capture() const { return x_.Capture(); }

std::optional<Placement> DesktopSession::Locate(const Image& screen, int scale) const {
    if (!screen.Valid()) return std::nullopt;
    int left = INT_MAX, top = INT_MAX, right = -1;
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x)
            if (screen.At(x, y) == kCounterPanel) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x + 1);
            }
    // Both panels, at this scale, or something else of their colour.
    if (right < 0 || right - left != (kPanelsRight - kPanelsLeft) * scale) return std::nullopt;
    return Placement{left - kPanelsLeft * scale, top - kPanelsTop * scale, scale};
}

Image DesktopSession::Layout(const Image& screen, const Placement& at) const {
    Image layout;
    if (at.x < 0 || at.y < 0 || at.ScreenX(kLayoutWidth) > screen.width ||
        at.ScreenY(kLayoutHeight) > screen.height)
        return layout;
    layout.width = kLayoutWidth;
    layout.height = kLayoutHeight;
    layout.rgb.reserve(static_cast<std::size_t>(kLayoutWidth) * kLayoutHeight * 3);
    for (int y = 0; y < kLayoutHeight; ++y)
        for (int x = 0; x < kLayoutWidth; ++x) {
            const Rgb p = screen.At(at.ScreenX(x), at.ScreenY(y));
            layout.rgb += static_cast<char>(p.r);
            layout.rgb += static_cast<char>(p.g);
            layout.rgb += static_cast<char>(p.b);
        }
    return layout;
}

bool DesktopSession::WholeBlocks(const Image& screen, const Placement& at) const {
    const Image layout = Layout(screen, at);
    if (!layout.Valid()) return false;
    for (int y = 0; y < kLayoutHeight * at.scale; ++y)
        for (int x = 0; x < kLayoutWidth * at.scale; ++x)
            if (!(screen.At(at.x + x, at.y + y) == layout.At(x / at.scale, y / at.scale)))
                return false;
    return true;
}

void DesktopSession::ClickAt(int screenX, int screenY) const {
    Tool({"xdotool", "mousemove", "--sync", std::to_string(screenX), std::to_string(screenY),
          "click", "1"});
}

void DesktopSession::SaveScreen(const std::string& name) const {
    const Image screen = Capture();
    if (!screen.Valid()) return;
    test_support::Run(
        {"convert", "-size", std::to_string(screen.width) + "x" + std::to_string(screen.height),
         "-depth", "8", "rgb:-", name + ".png"},
        test_support::CurrentEnv(), screen.rgb);
    std::fprintf(stderr, "the screen is in %s/%s.png\n", std::filesystem::current_path().c_str(),
                 name.c_str());
}

}  // namespace e2e
