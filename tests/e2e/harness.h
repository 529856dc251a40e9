// One Xvfb and the real game in it, with disk audio and a stand-in desktop opener; the game is
// the Linux one on X11 unless a launcher brings another (a Windows game under Wine) or another
// desktop around it (a Wayland compositor).
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "audio.h"
#include "launcher.h"
#include "screen.h"
#include "support/files.h"
#include "support/stand_in_opener.h"
#include "x_server.h"

namespace e2e {

struct GameOptions {
    // PATH holds only the stand-in opener's folder, so removing the opener makes it missing.
    bool onlyOpenerOnPath = false;
    // Started with SIGCHLD ignored, as some launchers and shells leave it.
    bool childSignalIgnored = false;
    // Openbox manages the windows and hands the keyboard around, as on a desktop.
    bool windowManager = false;
    // Bits per pixel of the X screen.
    int depth = 24;
};

using test_support::Setting;

// Whether the game `pid` has not ended; once it has, `pid` becomes 0 and the failure tells its
// status, its main window `mainId` when known, and its stderr.
::testing::AssertionResult GameRunning(pid_t& pid, const std::string& mainId,
                                       const std::filesystem::path& stderrFile);

// The game's audio, stderr and the opener's record live in a temporary folder; the game and
// the servers are ended by PID. Places are client points of the main window wherever the
// launcher says its client area lies, and at the scale it is drawn at.
class Harness {
public:
    explicit Harness(GameOptions options);
    Harness(std::unique_ptr<Launcher> launcher, GameOptions options);
    virtual ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    bool Ready() const { return problem.empty(); }
    // Starts the game again once it has ended, and waits for its first frame as the first start
    // did; false, with `problem` set, when it does not show.
    bool StartGame();
    // The game's exit status once it has ended by itself within `seconds`.
    std::optional<int> AwaitExit(int seconds);
    bool HasScreen() const { return x_ != nullptr && x_->Started(); }
    pid_t ServerPid() const { return x_->pid(); }
    // The game has not ended; when it has, its status and stderr say how.
    ::testing::AssertionResult Running();
    bool MainWindowShown() const { return x_->Viewable(main.id); }
    const XServer& Server() const { return *x_; }
    // The screen point of the client area's top-left pixel, and its scale.
    Placement Origin() const { return origin_; }
    // Finds the main window again after it was moved or drawn at a new scale; false when it is
    // not found.
    bool Relocate();

    test_support::Result Tool(const std::vector<std::string>& args) const { return x_->Tool(args); }
    std::vector<Window> Windows(const std::string& title) const { return x_->Windows(title); }
    // Windows with this title other than the main window.
    std::vector<Window> OtherWindows(const std::string& title) const;

    Image Capture();
    // The client area of a screen, one pixel per layout pixel whatever the scale.
    Image Layout(const Image& s) const { return e2e::Layout(s, origin_); }
    // Every scale x scale block of the client area is one colour: drawn at the scale, not
    // enlarged.
    bool WholeBlocks(const Image& s) const { return e2e::WholeBlocks(s, origin_); }
    // Pixels of a client rectangle of the main window.
    std::string Pixels(const Image& s, Rect r) const;
    int Count(const Image& s, Rect r, Rgb colour) const;
    // The colour number in every board or pattern cell, kBlank or kUnknown.
    std::array<int, 16> Board(const Image& s) const;
    std::array<int, 16> Pattern(const Image& s) const;

    // Presses (left button) at client points of the main window, in order.
    void Click(const std::vector<std::pair<int, int>>& points) const;
    void Click(Rect r) const { Click({{r.cx(), r.cy()}}); }
    void Key(const std::string& window, const std::string& key) const { x_->Key(window, key); }
    // A key to whichever window has the keyboard.
    void Key(const std::string& key) const { Tool({"xdotool", "key", key}); }

    // The stand-in opener records its arguments, then exits with `status`.
    void InstallOpener(int status) const { opener_->Install(status); }
    void RemoveOpener() const { opener_->Remove(); }

    // Leaves the last capture and the screen as it is now in the build folder.
    void SaveScreens(const std::string& name);

    std::string problem;
    bool missingTool = false;
    pid_t gamePid = 0;
    Window main;
    Image lastCapture, firstFrame;
    Swatches boardSwatches, patternSwatches;
    AudioFile audio;
    std::filesystem::path fakeBin, openerLog, stderrFile;

private:
    test_support::TempDir dir_;
    GameOptions options_;
    std::unique_ptr<Launcher> launcher_;
    std::filesystem::path assets_;
    std::unique_ptr<XServer> x_;
    std::optional<test_support::StandInOpener> opener_;
    Placement origin_;
    pid_t windowManager_ = 0;
};

// Base of the tests that share one harness per file: skips without the X tools, and leaves
// screenshots behind when a case fails.
template <GameOptions Options>
class SharedGame : public ::testing::Test {
protected:
    static void SetUpTestSuite() { harness_ = new Harness(Options); }
    static void TearDownTestSuite() {
        delete harness_;
        harness_ = nullptr;
    }
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        for (const char* end : {"-last.png", "-now.png"})  // no stale shots from an earlier run
            std::filesystem::remove(
                std::filesystem::path("screenshots") /
                (std::string(info->test_suite_name()) + "." + info->name() + end));
        if (harness_->missingTool) GTEST_SKIP() << harness_->problem;
        ASSERT_TRUE(harness_->Ready()) << harness_->problem;
        ASSERT_TRUE(harness_->Running());
    }
    void TearDown() override {
        if (HasFailure() && harness_->HasScreen()) {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            harness_->SaveScreens(std::string(info->test_suite_name()) + "." + info->name());
        }
    }
    Harness& h() { return *harness_; }
    static inline Harness* harness_ = nullptr;
};

}  // namespace e2e
