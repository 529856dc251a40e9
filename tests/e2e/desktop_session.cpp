// The private X desktop of the window-manager and HiDPI tests: servers and the game started and
// ended by PID.
#include "desktop_session.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "support/eventually.h"

namespace e2e {
namespace {

// TAVRA_GAME overrides the game program that is started; without it the plain name tavra is used.
std::string Game() {
    const char* game = std::getenv("TAVRA_GAME");
    return game ? game : "tavra";
}

}  // namespace

// A failed Xvfb is only recorded here. Require then returns false even when every tool is present.
DesktopSession::DesktopSession(int width, int height) : x_(width, height) {
    if (!x_.Started()) problem = "Xvfb did not start";
}

DesktopSession::~DesktopSession() {
    test_support::End(game_);
    test_support::End(openbox_);
}

// The check stops at the first missing tool. missingTool tells an absent tool apart from a server
// that failed to start, and both leave a reason in problem.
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
    // A PID of 0 means the spawn failed; that case is reported like a window manager that never
    // takes the screen.
    openbox_ = test_support::Spawn({"openbox", "--sm-disable"}, ToolEnv());
    // Openbox has taken the screen once it names itself on the root window.
    if (openbox_ == 0 ||
        !test_support::Eventually(
            [&] {
                // Openbox names itself by setting _NET_SUPPORTING_WM_CHECK on the root window, and
                // xprop prints "window id" only once that property exists.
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
    // timeout bounds xrdb at 60 seconds, so a stuck server cannot block the test. xrdb -merge
    // reads the resources from the standard input passed to Run.
    std::vector<std::string> args{"timeout", "60", "xrdb", "-merge"};
    if (test_support::Run(args, ToolEnv(), resources).status != 0) {
        problem = "xrdb -merge failed";
        return false;
    }
    return true;
}

pid_t DesktopSession::StartGame(
    const std::vector<std::pair<std::string, std::optional<std::string>>>& changes) {
    test_support::Env env = ToolEnv();
    // The video driver variable is cleared so SDL picks its own driver on the session's display.
    env = test_support::WithVariable(env, "SDL_VIDEODRIVER", std::nullopt);
    // The disk driver, as in the other end-to-end tests: sound plays into a file of its own.
    env = test_support::WithVariable(env, "SDL_AUDIODRIVER", "disk");
    env =
        test_support::WithVariable(env, "SDL_DISKAUDIOFILE", (dir_.path() / "audio.raw").string());
    // The caller's changes are applied last, so they override the audio settings above, and a
    // nullopt value can clear one.
    for (const auto& [name, value] : changes) env = test_support::WithVariable(env, name, value);
    game_ =
        test_support::Spawn({Game()}, env, "/dev/null", (dir_.path() / "game-stderr.txt").string());
    return game_;
}

std::string DesktopSession::GameErrors() const {
    return test_support::ReadFile(dir_.path() / "game-stderr.txt");
}

std::string DesktopSession::GameReport() const {
    std::string report = "stderr: \"" + GameErrors() + "\"\n";
    // /proc/<pid> exists only while the process does. Its wchan names the kernel function the main
    // thread is sleeping in.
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
    // The offset of 9 skips the word -geometry, leaving the screen's size and position.
    if (size != std::string::npos) report += "screen" + root.substr(size + 9);
    report += "resources: " + Tool({"xrdb", "-query"}).out;
    return report;
}

std::vector<Window> DesktopSession::Windows(const std::string& title) const {
    return x_.Windows(title);
}

Image DesktopSession::Capture() const { return x_.Capture(); }

void DesktopSession::ClickAt(int screenX, int screenY) const {
    // --sync waits for the pointer to arrive before clicking, so the click lands on the given
    // point.
    Tool({"xdotool", "mousemove", "--sync", std::to_string(screenX), std::to_string(screenY),
          "click", "1"});
}

void DesktopSession::SaveScreen(const std::string& name) const {
    const Image screen = Capture();
    if (!screen.Valid()) return;
    // convert reads raw 8-bit RGB from standard input, so rgb must hold width times height times 3
    // bytes.
    test_support::Run(
        {"convert", "-size", std::to_string(screen.width) + "x" + std::to_string(screen.height),
         "-depth", "8", "rgb:-", name + ".png"},
        test_support::CurrentEnv(), screen.rgb);
    // The absolute path goes to stderr, so a failing run's log leads to the picture.
    std::fprintf(stderr, "the screen is in %s/%s.png\n", std::filesystem::current_path().c_str(),
                 name.c_str());
}

}  // namespace e2e
