// Starting the game on its own X server, watching it, and reading its board from the screen.
#include "harness.h"

#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "support/eventually.h"

namespace e2e {

namespace fs = std::filesystem;
using test_support::CurrentEnv;
using test_support::ReadFile;
using test_support::WithVariable;

Harness::Harness(GameOptions options) {
    game_ = Setting("TAVRA_GAME");
    assets_ = Setting("TAVRA_E2E_ASSETS");
    if (game_.empty() || assets_.empty()) {
        problem = "TAVRA_GAME and TAVRA_E2E_ASSETS are set by CTest; run through ctest";
        return;
    }
    for (const char* tool : {"Xvfb", "xdotool", "xwininfo", "import", "convert"})
        if (!test_support::OnPath(tool)) {
            missingTool = true;
            problem = std::string(tool) + " is not installed (tools/install-deps.sh installs it)";
            return;
        }
    if (!boardSwatches.Load(assets_, kBoard.tile) ||
        !patternSwatches.Load(assets_, kPattern.tile)) {
        problem = "cannot read the swatch pictures in " + assets_.string();
        return;
    }
    x_ = std::make_unique<XServer>(1024, 768, options.depth);
    if (!x_->Started()) {
        problem = "Xvfb did not start";
        return;
    }
    if (options.windowManager) {
        windowManager_ = test_support::Spawn({"openbox", "--sm-disable"}, x_->ToolEnv());
        // Openbox has taken the screen once it names itself on the root window.
        if (windowManager_ == 0 || !test_support::Eventually([&] {
                return Tool({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).out.find("window id") !=
                       std::string::npos;
            })) {
            problem = "openbox did not start";
            return;
        }
    }
    fakeBin = dir_.path() / "bin";
    fs::create_directories(fakeBin);
    openerLog = dir_.path() / "opener.log";
    if (!audio.Start(dir_.path() / "audio.raw")) {
        problem = "cannot make the audio pipe";
        return;
    }
    InstallOpener(0);
    const std::string path =
        options.onlyOpenerOnPath ? fakeBin.string() : fakeBin.string() + ":" + Setting("PATH");
    test_support::Env env = x_->ToolEnv();
    env = WithVariable(env, "PATH", path);
    env = WithVariable(env, "SDL_VIDEODRIVER", "x11");
    env = WithVariable(env, "SDL_AUDIODRIVER", "disk");
    env = WithVariable(env, "SDL_DISKAUDIOFILE", audio.Path().string());
    stderrFile = dir_.path() / "stderr.txt";
    struct sigaction ignore {
    }, saved{};
    ignore.sa_handler = SIG_IGN;
    if (options.childSignalIgnored) sigaction(SIGCHLD, &ignore, &saved);
    gamePid = test_support::Spawn({game_.string()}, env, "/dev/null", stderrFile.string());
    if (options.childSignalIgnored) sigaction(SIGCHLD, &saved, nullptr);
    if (gamePid == 0) {
        problem = "cannot start " + game_.string();
        return;
    }
    test_support::Eventually(
        [&] {
            for (const Window& w : Windows("Tavra"))
                if (w.width == kClientWidth && w.height == kClientHeight) main = w;
            return !main.id.empty();
        },
        30, kPollMs);
    if (main.id.empty()) {
        problem = "the game's window did not appear; stderr: " + ReadFile(stderrFile);
        return;
    }
    // The first frame is whole once the lime move counter shows.
    if (!test_support::Eventually(
            [&] {
                const Image s = Capture();
                return s.Valid() && Count(s, kMovesPanel, Rgb{0, 255, 0}) > 0;
            },
            30, kPollMs)) {
        problem = "the game never painted its window";
        return;
    }
    firstFrame = lastCapture;
}

Harness::~Harness() {
    test_support::End(gamePid);  // the game and the window manager before their server
    test_support::End(windowManager_);
    x_.reset();
}

::testing::AssertionResult GameRunning(pid_t& pid, const std::string& mainId,
                                       const fs::path& stderrFile) {
    if (pid == 0) return ::testing::AssertionFailure() << "the game was ended before";
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) != pid) return ::testing::AssertionSuccess();
    pid = 0;
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << "the game ended with "
            << (WIFEXITED(status) ? "status " + std::to_string(WEXITSTATUS(status))
                                  : "signal " + std::to_string(WTERMSIG(status)));
    if (!mainId.empty())
        failure << "; its main window was " << std::hex << std::showbase << std::stol(mainId);
    return failure << "; stderr:\n" << ReadFile(stderrFile);
}

::testing::AssertionResult Harness::Running() { return GameRunning(gamePid, main.id, stderrFile); }

std::vector<Window> Harness::OtherWindows(const std::string& title) const {
    std::vector<Window> found = Windows(title);
    std::erase_if(found, [&](const Window& w) { return w.id == main.id; });
    return found;
}

Image Harness::Capture() {
    Image screen = x_->Capture();
    if (screen.Valid()) lastCapture = screen;
    return screen;
}

std::array<int, 16> Harness::Board(const Image& s) const {
    return ReadGrid(s, main.x, main.y, kBoard, boardSwatches);
}

std::array<int, 16> Harness::Pattern(const Image& s) const {
    return ReadGrid(s, main.x, main.y, kPattern, patternSwatches);
}

void Harness::InstallOpener(int status) const {
    const fs::path temp = fakeBin / "xdg-open.new";
    {
        std::ofstream script(temp);
        script << "#!/bin/sh\n{ printf '%s\\n' \"$#\"; printf '%s\\n' \"$@\"; } >> '"
               << openerLog.string() << "'\nexit " << status << "\n";
    }
    fs::permissions(temp, fs::perms::owner_all);
    fs::rename(temp, fakeBin / "xdg-open");
}

void Harness::RemoveOpener() const { fs::remove(fakeBin / "xdg-open"); }

void Harness::SaveScreens(const std::string& name) {
    fs::create_directories("screenshots");
    const Image before = lastCapture;
    const Image now = Capture();
    int n = 0;
    for (const Image* shot : {&before, &now}) {
        const std::string file = "screenshots/" + name + (n++ ? "-now.png" : "-last.png");
        if (shot->Valid())
            test_support::Run({"convert", "-size",
                               std::to_string(shot->width) + "x" + std::to_string(shot->height),
                               "-depth", "8", "rgb:-", file},
                              CurrentEnv(), shot->rgb);
    }
    std::fprintf(stderr, "screenshots left in %s/screenshots/%s-*.png\n",
                 fs::current_path().c_str(), name.c_str());
}

}  // namespace e2e
