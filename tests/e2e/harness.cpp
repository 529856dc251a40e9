// Starting the game on its own X server, watching it, and reading its board from the screen.
#include "harness.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <utility>

#include "support/eventually.h"

namespace e2e {

namespace fs = std::filesystem;
using test_support::CurrentEnv;
using test_support::ReadFile;
using test_support::WithVariable;

Harness::Harness(GameOptions options) : Harness(std::make_unique<X11Launcher>(), options) {}

Harness::Harness(std::unique_ptr<Launcher> launcher, GameOptions options)
    : options_(options), launcher_(std::move(launcher)) {
    // Asked first so that a missing game setting is the problem reported; the launcher fills
    // `problem` itself, and nothing has been started yet.
    if (launcher_->Command(problem).empty()) return;
    assets_ = Setting("TAVRA_E2E_ASSETS");
    if (assets_.empty()) {
        problem = "TAVRA_E2E_ASSETS is set by CTest; run through ctest";
        return;
    }
    for (const std::string& tool : launcher_->Tools())
        if (!test_support::OnPath(tool)) {
            // Kept apart from other problems so SharedGame skips the suite instead of failing it.
            missingTool = true;
            problem = tool + " is not installed (" + launcher_->Installer() + " installs it)";
            return;
        }
    if (!boardSwatches.Load(assets_, kBoard.tile) ||
        !patternSwatches.Load(assets_, kPattern.tile)) {
        problem = "cannot read the swatch pictures in " + assets_.string();
        return;
    }
    const ScreenSize screen = launcher_->Screen();
    x_ = std::make_unique<XServer>(screen.width, screen.height, options.depth);
    if (!x_->Started()) {
        problem = "Xvfb did not start";
        return;
    }
    if (options.windowManager) {
        // Spawn yields 0 when it cannot start the program, which counts as the same failure as
        // Openbox never claiming the screen.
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
    if (!launcher_->StartDesktop(*x_, dir_.path(), problem)) return;
    opener_.emplace(dir_.path());
    fakeBin = opener_->folder();
    openerLog = opener_->record();
    // The pipe sits where X11Launcher points SDL's disk audio file, since StartGame passes this
    // folder to the launcher as its home.
    if (!audio.Start(dir_.path() / "audio.raw")) {
        problem = "cannot make the audio pipe";
        return;
    }
    InstallOpener(0);
    StartGame();
}

bool Harness::StartGame() {
    const std::vector<std::string> command = launcher_->Command(problem);
    const std::string path =
        options_.onlyOpenerOnPath ? fakeBin.string() : fakeBin.string() + ":" + Setting("PATH");
    test_support::Env env =
        launcher_->Environment(WithVariable(x_->ToolEnv(), "PATH", path), dir_.path());
    // On a deep-colour screen the frames go through SDL's OpenGL renderer: the system's GL
    // driver, unloaded at exit, leaves allocations that LeakSanitizer can neither name nor
    // suppress. Only sanitizer builds read the setting.
    if (options_.depth > 24)
        env = WithVariable(env, "ASAN_OPTIONS", Setting("ASAN_OPTIONS") + ":detect_leaks=0");
    if (!launcher_->Prepare(env, problem)) return false;
    // A negative descriptor means nothing is handed over; failure shows only through `problem`,
    // hence the check after the call.
    const int handedOver = launcher_->HandOver(env, problem);
    if (!problem.empty()) return false;
    // Spawn closes nothing it was not asked to, so a descriptor without close-on-exec is inherited.
    if (handedOver >= 0) fcntl(handedOver, F_SETFD, 0);
    stderrFile = dir_.path() / "stderr.txt";
    struct sigaction ignore {
    }, saved{};
    ignore.sa_handler = SIG_IGN;
    // The child keeps an ignored SIGCHLD across exec, while the harness restores its own at once:
    // with SIGCHLD ignored, ended children are reaped automatically and waitpid could no longer
    // collect their status.
    if (options_.childSignalIgnored) sigaction(SIGCHLD, &ignore, &saved);
    gamePid = test_support::Spawn(command, env, "/dev/null", stderrFile.string());
    if (options_.childSignalIgnored) sigaction(SIGCHLD, &saved, nullptr);
    if (handedOver >= 0) close(handedOver);  // the game holds its own copy
    if (gamePid == 0) {
        problem = "cannot start " + command.back();
        return false;
    }
    // Cleared so a restart cannot match the previous run's window; Find fills it in again.
    main = Window{};
    Image seen;
    if (!test_support::Eventually(
            [&] {
                // Find sets the client origin and scale used by every later read, and may leave
                // the screen it searched in `seen`.
                const auto at = launcher_->Find(*x_, main, seen);
                if (at) origin_ = *at;
                return at.has_value();
            },
            launcher_->StartSeconds(), kPollMs)) {
        problem = "the game's window did not appear" + launcher_->NoWindowHint() +
                  "; stderr: " + ReadFile(stderrFile);
        return false;
    }
    // The first frame is whole once the lime move counter shows where the client area begins;
    // the screen the window was found on may show it already.
    if (seen.Valid()) lastCapture = seen;
    if (!test_support::Eventually(
            [&] {
                // The search screen is used once, then fresh captures, which also update
                // lastCapture; the lime count is read through origin_, so it only succeeds once
                // the client area is painted where it was found.
                const Image s = seen.Valid() ? std::exchange(seen, Image{}) : Capture();
                return s.Valid() && Count(s, kMovesPanel, Rgb{0, 255, 0}) > 0;
            },
            30, kPollMs)) {
        problem = "the game never painted its window where its client area should be";
        return false;
    }
    firstFrame = lastCapture;
    return true;
}

std::optional<int> Harness::AwaitExit(int seconds) {
    const auto status = test_support::AwaitExit(gamePid, seconds);
    // Zeroed once reaped, so Running and the destructor no longer act on a PID that may now name
    // another process.
    if (status) gamePid = 0;
    return status;
}

Harness::~Harness() {
    // The game, its desktop and the window manager before their server.
    test_support::End(gamePid);
    // Members are destroyed in reverse declaration order, which would end x_ before launcher_; the
    // explicit resets keep the order above.
    launcher_.reset();
    test_support::End(windowManager_);
    x_.reset();
}

::testing::AssertionResult GameRunning(pid_t& pid, const std::string& mainId,
                                       const fs::path& stderrFile) {
    if (pid == 0) return ::testing::AssertionFailure() << "the game was ended before";
    int status = 0;
    // With WNOHANG, waitpid returns the PID only once the child has ended, and it reaps the child;
    // 0 and any other result count as still running.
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
    Image seen;
    const auto at = launcher_->Find(*x_, main, seen);
    // The searched screen is discarded; on failure the previous origin stays.
    if (at) origin_ = *at;
    return at.has_value();
}

std::vector<Window> Harness::OtherWindows(const std::string& title) const {
    std::vector<Window> found = Windows(title);
    // Matched by id, so a second window with the main window's title is still returned.
    std::erase_if(found, [&](const Window& w) { return w.id == main.id; });
    return found;
}

Image Harness::Capture() {
    Image screen = x_->Capture();
    // An invalid capture leaves lastCapture on the last good screen, which SaveScreens writes out.
    if (screen.Valid()) lastCapture = screen;
    return screen;
}

// At scale 1 the screen is read where the client area lies; at a larger one, its layout.
std::string Harness::Pixels(const Image& s, Rect r) const {
    // Layout has one pixel per layout pixel, so the rectangle is read at its own coordinates; at
    // scale 2, a rectangle at 10, 20 stands for screen pixels from the origin plus 20, 40.
    if (origin_.scale != 1) return Layout(s).Region(r.x, r.y, r.w, r.h);
    return s.Region(origin_.x + r.x, origin_.y + r.y, r.w, r.h);
}

int Harness::Count(const Image& s, Rect r, Rgb colour) const {
    if (origin_.scale != 1) return Layout(s).Count(r.x, r.y, r.w, r.h, colour);
    return s.Count(origin_.x + r.x, origin_.y + r.y, r.w, r.h, colour);
}

std::array<int, 16> Harness::Board(const Image& s) const {
    // On the reduced layout the client area begins at 0, 0; at scale 1 the grid is read on the
    // screen from the client origin.
    if (origin_.scale != 1) return ReadGrid(Layout(s), 0, 0, kBoard, boardSwatches);
    return ReadGrid(s, origin_.x, origin_.y, kBoard, boardSwatches);
}

std::array<int, 16> Harness::Pattern(const Image& s) const {
    if (origin_.scale != 1) return ReadGrid(Layout(s), 0, 0, kPattern, patternSwatches);
    return ReadGrid(s, origin_.x, origin_.y, kPattern, patternSwatches);
}

void Harness::Click(const std::vector<std::pair<int, int>>& points) const {
    launcher_->Press(*x_, main, origin_, points);
}

void Harness::SaveScreens(const std::string& name) {
    fs::create_directories("screenshots");
    // Copied before Capture, which replaces lastCapture with the current screen.
    const Image before = lastCapture;
    const Image now = Capture();
    int n = 0;
    for (const Image* shot : {&before, &now}) {
        // n is 0 for the earlier shot and 1 for the new one, giving the -last and -now files.
        const std::string file = "screenshots/" + name + (n++ ? "-now.png" : "-last.png");
        // Invalid shots are skipped; convert reads the raw 8-bit RGB bytes from standard input at
        // the shot's size.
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
