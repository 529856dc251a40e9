// The game on a Wayland-only desktop: weston on its X11 backend in a private Xvfb, DISPLAY unset
// for the game, at output scale 1 (WAYLAND_DISPLAY) and 2 (a WAYLAND_SOCKET handed over as
// compositors do).
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "desktop_checks.h"
#include "desktop_session.h"
#include "support/eventually.h"
#include "support/process.h"

namespace e2e {
namespace {

// A connection to the compositor, made the way a compositor's launcher makes one for its client.
class CompositorConnection {
public:
    explicit CompositorConnection(const std::filesystem::path& socket) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
        if (fd_ >= 0 &&
            connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~CompositorConnection() {
        if (fd_ >= 0) close(fd_);
    }
    CompositorConnection(const CompositorConnection&) = delete;
    CompositorConnection& operator=(const CompositorConnection&) = delete;
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

class Wayland : public ::testing::TestWithParam<int> {
protected:
    void TearDown() override {
        if (HasFailure() && session_)
            session_->SaveScreen("wayland-scale-" + std::to_string(GetParam()));
    }
    std::optional<DesktopSession> session_;
};

TEST_P(Wayland, TheBoardShowsAPressMovesATileAndCloseEndsTheGame) {
    const int scale = GetParam();
    DesktopSession& session = session_.emplace(1800, 1500);
    if (!session.Require({"weston", "xdotool", "xwininfo", "import", "convert"})) {
        if (session.missingTool) GTEST_SKIP() << session.problem;
        FAIL() << session.problem;
    }
    Swatches swatches;
    const char* assets = std::getenv("TAVRA_E2E_ASSETS");
    ASSERT_TRUE(assets && swatches.Load(assets, kBoard.tile)) << "run through ctest";
    ASSERT_TRUE(session.StartWeston(scale, 820, 680)) << session.problem;

    // Under the sanitizers, leak checking is left to the X11 tests: SDL's Wayland driver, libdecor
    // and Mesa keep memory until exit, some of it in libraries unloaded by then.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    const std::pair<std::string, std::optional<std::string>> noLeakCheck{
        "ASAN_OPTIONS", std::string(sanitizer ? sanitizer : "") + ":detect_leaks=0"};
    std::optional<CompositorConnection> connection;
    if (scale == 1) {
        ASSERT_NE(session.StartGame({noLeakCheck}), 0);
    } else {
        connection.emplace(session.runtimeDir() / session.waylandSocket());
        ASSERT_GE(connection->fd(), 0) << "cannot connect to weston";
        ASSERT_NE(session.StartGame({noLeakCheck,
                                     {"WAYLAND_DISPLAY", std::nullopt},
                                     {"WAYLAND_SOCKET", std::to_string(connection->fd())}},
                                    connection->fd()),
                  0);
        connection.reset();  // the game holds its own copy
    }

    std::optional<Placement> at;
    ASSERT_TRUE(test_support::Eventually(
        [&] { return (at = session.Locate(session.Capture(), scale)).has_value(); }, 60))
        << "the board never showed in weston's window; the game's stderr: " << session.GameErrors();
    // Drawn by the game at the output's scale, not enlarged and blurred by the compositor; the
    // pointer, which weston draws into its output, is moved off the game first.
    session.Tool({"xdotool", "mousemove", "--sync", "1", "1"});
    EXPECT_TRUE(
        test_support::Eventually([&] { return session.WholeBlocks(session.Capture(), *at); }, 5));

    EXPECT_TRUE(PressMovesATile(session, *at, swatches, [&](int x, int y) {
        session.ClickAt(at->ScreenX(x), at->ScreenY(y));
    }));
    session.ClickAt(at->ScreenX(kClose.cx()), at->ScreenY(kClose.cy()));
    EXPECT_EQ(session.AwaitGameExit(15), 0)
        << "Close did not end the game; stderr: " << session.GameErrors();
    EXPECT_EQ(session.GameErrors().find("tavra:"), std::string::npos)
        << "the game reported a fault";
}

INSTANTIATE_TEST_SUITE_P(OutputScale, Wayland, ::testing::Values(1, 2));

}  // namespace
}  // namespace e2e
