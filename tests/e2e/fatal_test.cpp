// How the program ends under each fault it cannot play on from: the exit status and the one line
// on stderr. The desktop's faults run the built game; the faults that come while the game runs
// run it on the headless backend, which fails on cue as a desktop backend does.
#include <signal.h>

#include <functional>

#include "e2e_support.h"
#include "platform/headless/headless_platform.h"
#include "tavra/run.h"
#include "ui/application.h"

namespace e2e {
namespace {

struct Outcome {
    int status = -1;
    std::string errors;   // all of stderr
    std::string skipped;  // why the case could not run here
};

// The built game, started with no display but `display` (unset when empty) and a server of
// `depth` bits per pixel there when not 0; that server killed once the game's window shows when
// `loseServer`.
Outcome BuiltGame(const char* display, int depth, bool loseServer = false) {
    Outcome outcome;
    const std::string game = Setting("TAVRA_GAME");
    if (game.empty()) return {-1, "", "TAVRA_GAME is set by CTest"};
    std::unique_ptr<test_support::Xvfb> server;
    std::string name = display;
    if (depth != 0) {
        if (!OnPath("Xvfb")) return {-1, "", "Xvfb is not installed"};
        server = std::make_unique<test_support::Xvfb>(800, 600, depth);
        if (server->display().empty()) return {-1, "Xvfb did not start", ""};
        name = server->display();
    }
    Env env = CurrentEnv();
    for (const char* unset :
         {"WAYLAND_DISPLAY", "WAYLAND_SOCKET", "SDL_VIDEODRIVER", "TAVRA_BACKEND"})
        env = WithVariable(env, unset, std::nullopt);
    env = WithVariable(env, "DISPLAY",
                       name.empty() ? std::nullopt : std::optional<std::string>(name));
    TempDir dir;
    const fs::path errors = dir.path() / "stderr.txt";
    pid_t pid = Spawn({game}, env, "/dev/null", errors.string());
    if (pid == 0) return {-1, "the game did not start", ""};
    if (loseServer) {
        const Env tools = WithVariable(CurrentEnv(), "DISPLAY", name);
        if (!Eventually([&] {
                return !Run({"xdotool", "search", "--onlyvisible", "--name", "^Tavra$"}, tools)
                            .out.empty();
            })) {
            End(pid);
            return {-1, "the game's window never showed; stderr: " + ReadFile(errors), ""};
        }
        kill(server->pid(), SIGKILL);
    }
    const auto status = AwaitExit(pid, 30);
    if (!status) End(pid);
    outcome.status = status.value_or(-1);
    outcome.errors = ReadFile(errors);
    return outcome;
}

// The game run on the headless backend after `script` has set it up.
Outcome HeadlessGame(const std::function<void(platform::HeadlessPlatform&)>& script) {
    platform::HeadlessPlatform platform;
    script(platform);
    ::testing::internal::CaptureStderr();
    Outcome outcome;
    outcome.status = tavra::Run(&platform, "");
    outcome.errors = ::testing::internal::GetCapturedStderr();
    return outcome;
}

struct FaultCase {
    const char* name;
    std::function<Outcome()> run;
    int status;
    std::string line;  // the whole of stderr, or its start when `prefixOnly`
    bool prefixOnly = false;
};

class FaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FaultTest, EndsWithItsStatusAndOneLine) {
    const FaultCase& c = GetParam();
    const Outcome outcome = c.run();
    if (!outcome.skipped.empty()) GTEST_SKIP() << outcome.skipped;
    EXPECT_EQ(outcome.status, c.status) << outcome.errors;
    if (c.prefixOnly) {
        EXPECT_EQ(outcome.errors.rfind(c.line, 0), 0u) << outcome.errors;
        EXPECT_EQ(std::count(outcome.errors.begin(), outcome.errors.end(), '\n'), 1)
            << outcome.errors;
        EXPECT_EQ(outcome.errors.back(), '\n') << outcome.errors;
    } else {
        EXPECT_EQ(outcome.errors, c.line);
    }
}

// A box shown from the game's loop, the way the completion box is.
void ShowABox(platform::HeadlessPlatform& platform) {
    platform.PushAdvance(100);
    platform.PushCall([] { ui::ShowMessage("Done"); });
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FaultTest,
    ::testing::Values(
        FaultCase{"NoDisplayNamed", [] { return BuiltGame("", 0); }, 1,
                  "tavra: cannot open the display: no X11 or Wayland display (is DISPLAY set?)\n"},
        FaultCase{"NoServerOnTheDisplay", [] { return BuiltGame(":65000", 0); }, 1,
                  "tavra: cannot open the X display \":65000\": ", true},
        FaultCase{"EightBitColourMap", [] { return BuiltGame("", 8); }, 1,
                  "tavra: cannot draw on the X display \":", true},
        FaultCase{"XServerGoneWhilePlaying", [] { return BuiltGame("", 24, true); }, 1,
                  "tavra: lost the connection to the X display \":", true},
        FaultCase{"MainWindowRefused",
                  [] {
                      return HeadlessGame([](platform::HeadlessPlatform& p) {
                          p.refuseRole = platform::WindowRole::Main;
                      });
                  },
                  1, "tavra: cannot create the window \"Tavra\"\n"},
        FaultCase{"MessageBoxRefused",
                  [] {
                      return HeadlessGame([](platform::HeadlessPlatform& p) {
                          p.refuseRole = platform::WindowRole::Dialog;
                          ShowABox(p);
                          p.PushAdvance(100000);  // never reached
                      });
                  },
                  1, "tavra: cannot create the message box \"Tavra\"\n"},
        FaultCase{"DisplayLostWhilePlaying",
                  [] {
                      return HeadlessGame([](platform::HeadlessPlatform& p) {
                          p.PushAdvance(100);
                          p.PushCall([&p] {
                              p.Fail("lost the connection to the Wayland display (Broken pipe)");
                          });
                          p.PushAdvance(100000);  // never reached
                      });
                  },
                  1, "tavra: lost the connection to the Wayland display (Broken pipe)\n"},
        FaultCase{"WindowCannotBeDrawnWhileABoxIsOpen",
                  [] {
                      return HeadlessGame([](platform::HeadlessPlatform& p) {
                          p.autoDismissDialogs = false;
                          ShowABox(p);
                          p.PushCall([&p] { p.Fail("cannot draw the window: surface lost"); });
                          p.PushPressDialogOk();  // never reached
                      });
                  },
                  1, "tavra: cannot draw the window: surface lost\n"},
        // Ends that are no fault: status 0 and nothing said.
        FaultCase{"QuitSignal",
                  [] {
                      return HeadlessGame([](platform::HeadlessPlatform& p) {
                          p.PushAdvance(100);
                          p.Push({platform::EventType::Quit, 0});
                      });
                  },
                  0, ""},
        FaultCase{"QuitSignalWhileABoxIsOpen",
                  [] {
                      return HeadlessGame([](platform::HeadlessPlatform& p) {
                          p.autoDismissDialogs = false;
                          ShowABox(p);
                          p.Push({platform::EventType::Quit, 0});
                      });
                  },
                  0, ""},
        FaultCase{"ClosedByTheDesktop", [] { return HeadlessGame([](auto&) {}); }, 0, ""}),
    [](const ::testing::TestParamInfo<FaultCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace e2e
