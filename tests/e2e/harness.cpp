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

Harness::Harness(GameOptions options) : Harness(std::make_unique<X11Launcher>(), options) {}

Harness::Harness(std::unique_ptr<Launcher> launcher, GameOptions options)
    : launcher_(std::move(launcher)) {
    const std::vector<std::string> command = launcher_->Command(problem);
    if (command.empty()) return;
    assets_ = Setting("TAVRA_E2E_ASSETS");
    if (assets_.empty()) {
        problem = "TAVRA_E2E_ASSETS is set by CTest; run through ctest";
        return;
    }
    for (const std::string& tool : launcher_->Tools())
        if (!test_support::OnPath(tool)) {
            missingTool = true;
            problem = tool + " is not installed (" + launcher_->Installer() + " installs it)";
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
    opener_.emplace(dir_.path());
    fakeBin = opener_->folder();
    openerLog = opener_->record();
    if (!audio.Start(dir_.path() / "audio.raw")) {
        problem = "cannot make the audio pipe";
        return;
    }
    InstallOpener(0);
    const std::string path =
        options.onlyOpenerOnPath ? fakeBin.string() : fakeBin.string() + ":" + Setting("PATH");
    test_support::Env env =
        launcher_->Environment(WithVariable(x_->ToolEnv(), "PATH", path), dir_.path());
    // On a deep-colour screen the frames go through SDL's OpenGL renderer: the system's GL
    // driver, unloaded at exit, leaves allocations that LeakSanitizer can neither name nor
    // suppress. Only sanitizer builds read the setting.
    if (options.depth > 24)
        env = WithVariable(env, "ASAN_OPTIONS", Setting("ASAN_OPTIONS") + ":detect_leaks=0");
    if (!launcher_->Prepare(env, problem)) return;
    stderrFile = dir_.path() / "stderr.txt";
    struct sigaction ignore {
    }, saved{};
    ignore.sa_handler = SIG_IGN;
    if (options.childSignalIgnored) sigaction(SIGCHLD, &ignore, &saved);
    gamePid = test_support::Spawn(command, env, "/dev/null", stderrFile.string());
    if (options.childSignalIgnored) sigaction(SIGCHLD, &saved, nullptr);
    if (gamePid == 0) {
        problem = "cannot start " + command.back();
        return;
    }
    test_support::Eventually(
        [&] {
            for (const Window& w : Windows("Tavra"))
                if (const auto at = launcher_->ClientOf(w)) {
                    main = w;
                    origin_ = *at;
                }
            return !main.id.empty();
        },
        launcher_->StartSeconds(), kPollMs);
    if (main.id.empty()) {
        problem = "the game's window did not appear" + launcher_->NoWindowHint() +
                  "; stderr: " + ReadFile(stderrFile);
        return;
    }
    // The first frame is whole once the lime move counter shows where the client area begins.
    if (!test_support::Eventually(
            [&] {
                const Image s = Capture();
                return s.Valid() && Count(s, kMovesPanel, Rgb{0, 255, 0}) > 0;
            },
            30, kPollMs)) {
        problem = "the game never painted its window where its client area should be";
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

bool Harness::Relocate() {
    for (const Window& w : Windows("Tavra"))
        if (w.id == main.id) {
            const auto at = launcher_->ClientOf(w);
            if (!at) return false;
            main = w;
            origin_ = *at;
            return true;
        }
    return false;
}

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
    return ReadGrid(s, origin_.x, origin_.y, kBoard, boardSwatches);
}

std::array<int, 16> Harness::Pattern(const Image& s) const {
    return ReadGrid(s, origin_.x, origin_.y, kPattern, patternSwatches);
}

void Harness::Click(const std::vector<std::pair<int, int>>& points) const {
    // Pressed relative to the window, which a window manager may have moved since.
    std::vector<std::pair<int, int>> inWindow;
    for (auto [x, y] : points)
        inWindow.emplace_back(origin_.x - main.x + x, origin_.y - main.y + y);
    x_->Click(main.id, inWindow);
}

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
