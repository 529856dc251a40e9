// The SDL backend under a window manager that drops map requests, as openbox does while it
// starts: opening a window never hangs, and a repeated request shows it.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "platform/sdl/sdl_platform.h"
#include "support/process.h"
#include "support/xvfb.h"
#include "test_support.h"

// Last: Xlib's macros (None, Bool, Status) clash with names in the headers above.
// clang-format off
#include <X11/Xlib.h>
// clang-format on

namespace {

using test_support::SavedVariable;

// Holds the redirect on the root window like any window manager; drops the first `drops` map
// requests and grants the rest, and grants every configure request as asked.
class DroppingWindowManager {
public:
    DroppingWindowManager(const std::string& display, int drops) : drops_(drops) {
        display_ = XOpenDisplay(display.c_str());
        if (!display_) return;
        XSelectInput(display_, DefaultRootWindow(display_), SubstructureRedirectMask);
        XSync(display_, False);
        thread_ = std::thread([this] { Serve(); });
    }
    ~DroppingWindowManager() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (display_) XCloseDisplay(display_);
    }
    bool running() const { return display_ != nullptr; }
    int requests() const { return requests_; }

private:
    void Serve() {
        while (!stop_) {
            if (!XPending(display_)) {
                pollfd connection{ConnectionNumber(display_), POLLIN, 0};
                poll(&connection, 1, 20);
                continue;
            }
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == MapRequest) {
                if (++requests_ > drops_) XMapWindow(display_, event.xmaprequest.window);
            } else if (event.type == ConfigureRequest) {
                const XConfigureRequestEvent& asked = event.xconfigurerequest;
                XWindowChanges changes{
                    asked.x,     asked.y,     asked.width, asked.height, asked.border_width,
                    asked.above, asked.detail};
                XConfigureWindow(display_, asked.window, static_cast<unsigned>(asked.value_mask),
                                 &changes);
            }
            XFlush(display_);
        }
    }

    Display* display_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    const int drops_;
};

struct Manager {
    const char* name;
    int drops;
    bool shown;  // whether the window is on screen once OpenWindow returns
};

class MapRequestTest : public ::testing::TestWithParam<Manager> {};

TEST_P(MapRequestTest, OpeningAWindowReturns) {
    for (const char* tool : {"Xvfb", "xwininfo"}) {
        if (!test_support::OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    SavedVariable display("DISPLAY"), driver("SDL_VIDEODRIVER");
    test_support::Xvfb server(1024, 768);
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    DroppingWindowManager manager(server.display(), GetParam().drops);
    ASSERT_TRUE(manager.running());
    setenv("DISPLAY", server.display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    std::string error;
    auto platform = platform::CreateSdlPlatform(error);
    ASSERT_NE(platform, nullptr) << error;

    const std::string title = "tavra-test-map-" + std::to_string(getpid());
    ASSERT_NE(platform->OpenWindow(test_support::Request(title, 320, 200)), 0);
    const std::string report =
        test_support::Run({"xwininfo", "-name", title}, test_support::CurrentEnv()).out;
    EXPECT_EQ(report.find("IsViewable") != std::string::npos, GetParam().shown) << report;
    EXPECT_GT(manager.requests(), GetParam().drops == 0 ? 0 : 1) << "the map was never asked again";
    platform.reset();
}

INSTANTIATE_TEST_SUITE_P(Managers, MapRequestTest,
                         ::testing::Values(Manager{"GrantsEveryRequest", 0, true},
                                           Manager{"DropsTheFirstRequest", 1, true},
                                           Manager{"DropsEveryRequest", 1000, false}),
                         [](const ::testing::TestParamInfo<Manager>& p) {
                             return std::string(p.param.name);
                         });

}  // namespace
