// The SDL backend on a private Xvfb: window geometry, pixels, and input from xdotool.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sdl/sdl_platform.h"
#include "support/process.h"
#include "support/xvfb.h"
#include "test_support.h"

// SDL's X11 video opens a D-Bus connection whose library keeps its state until exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

using platform::EventType;
using test_support::SavedVariable;

// Output of a command line the test composes itself from plain words, run without a shell.
std::string Output(const std::string& command) {
    std::istringstream words(command);
    std::vector<std::string> args;
    for (std::string word; words >> word;) args.push_back(word);
    return test_support::Run(args, test_support::CurrentEnv()).out;
}

using test_support::Field;

class XvfbTest : public ::testing::Test {
protected:
    void SetUp() override { Start(24); }
    // A server whose screen has `depth` bits per pixel, and the backend on it.
    void Start(int depth) {
        for (const char* tool : {"Xvfb", "xwininfo", "xprop", "xdotool", "import"}) {
            if (!test_support::OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
        }
        server_ = std::make_unique<test_support::Xvfb>(1280, 1024, depth);
        ASSERT_FALSE(server_->display().empty()) << "Xvfb did not start";
        setenv("DISPLAY", server_->display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        std::string error;
        platform_ = platform::CreateSdlPlatform(error);
        ASSERT_NE(platform_, nullptr) << error;
    }
    void TearDown() override {
        platform_.reset();
        server_.reset();
    }

    // Presents a frame and keeps it presented while the server exposes the window.
    void Show(platform::WindowId window, const std::vector<std::uint32_t>& frame, int width,
              int height) {
        platform_->Present(window, {frame.data(), width, height}, {0, 0, width, height});
        const std::uint64_t until = platform_->MonotonicMs() + 300;
        // The backend repaints from the presented frame by itself while the server maps
        // and exposes the window.
        while (platform_->WaitEvent(until)) {}
    }

    // The colour on screen at (x, y) as #RRGGBB.
    static std::string ScreenPixel(long x, long y) {
        const std::string text = Output("import -window root -depth 8 -crop 1x1+" +
                                        std::to_string(x) + "+" + std::to_string(y) + " txt:-");
        const auto at = text.find('#', text.find('\n'));
        return at == std::string::npos ? text : text.substr(at, 7);
    }

    SavedVariable display_{"DISPLAY"}, driver_{"SDL_VIDEODRIVER"};
    std::unique_ptr<test_support::Xvfb> server_;
    std::unique_ptr<platform::Platform> platform_;
};

TEST_F(XvfbTest, ShowsCentredFixedSizeWindowsWithTheirPixels) {
    const std::vector<std::uint32_t> icon(16 * 16, 0xFF204080u);
    const std::string title = "tavra-test-main-" + std::to_string(getpid());
    platform::WindowRequest request = test_support::Request(title, 761, 562);
    request.icon = {icon.data(), 16, 16};
    const platform::WindowId main = platform_->OpenWindow(request);
    ASSERT_NE(main, 0);
    std::vector<std::uint32_t> frame(761 * 562, 0x00336699u);
    frame[20 * 761 + 10] = 0x00FF8000u;  // a marker that a swapped channel or offset would move
    Show(main, frame, 761, 562);

    const std::string root = Output("xwininfo -root");
    const std::string report = Output("xwininfo -name " + title);
    ASSERT_NE(Field(report, "Window id:"), -1) << report;
    EXPECT_EQ(Field(report, "Width:"), 761);
    EXPECT_EQ(Field(report, "Height:"), 562);
    const long x = Field(report, "Absolute upper-left X:");
    const long y = Field(report, "Absolute upper-left Y:");
    EXPECT_EQ(x, (Field(root, "Width:") - 761) / 2);
    EXPECT_EQ(y, (Field(root, "Height:") - 562) / 2);
    EXPECT_EQ(ScreenPixel(x + 400, y + 300), "#336699");
    EXPECT_EQ(ScreenPixel(x + 10, y + 20), "#FF8000");

    const std::string properties = Output("xprop -name " + title);
    // A normal window, which taskbars list, that window managers must not offer to maximise.
    EXPECT_NE(properties.find("_NET_WM_WINDOW_TYPE_NORMAL"), std::string::npos) << properties;
    EXPECT_EQ(properties.find("_NET_WM_WINDOW_TYPE_UTILITY"), std::string::npos) << properties;
    EXPECT_NE(properties.find("_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x3, 0x2c, 0x1, 0x0, 0x0"),
              std::string::npos)
        << properties;
    EXPECT_NE(properties.find("Icon (16 x 16)"), std::string::npos) << properties;
    EXPECT_NE(properties.find("WM_NORMAL_HINTS"), std::string::npos);
    // Not resizable: the minimum and the maximum size are both the client size.
    EXPECT_NE(properties.find("program specified minimum size: 761 by 562"), std::string::npos);
    EXPECT_NE(properties.find("program specified maximum size: 761 by 562"), std::string::npos);

    const std::string dialogTitle = "tavra-test-dialog-" + std::to_string(getpid());
    platform::WindowRequest dialogRequest = test_support::Request(dialogTitle, 300, 120);
    dialogRequest.role = platform::WindowRole::Dialog;
    dialogRequest.owner = main;
    const platform::WindowId dialog = platform_->OpenWindow(dialogRequest);
    ASSERT_NE(dialog, 0);
    const std::vector<std::uint32_t> dialogFrame(300 * 120, 0x00F0F0F0u);
    Show(dialog, dialogFrame, 300, 120);
    const std::string dialogReport = Output("xwininfo -name " + dialogTitle);
    EXPECT_EQ(Field(dialogReport, "Absolute upper-left X:"), x + (761 - 300) / 2);
    EXPECT_EQ(Field(dialogReport, "Absolute upper-left Y:"), y + (562 - 120) / 2);
    EXPECT_EQ(ScreenPixel(x + 380, y + 280), "#F0F0F0");
    const std::string transient = Output("xprop -name " + dialogTitle + " WM_TRANSIENT_FOR");
    EXPECT_EQ(std::strtol(transient.c_str() + transient.find('#') + 1, nullptr, 0),
              Field(report, "Window id:"))
        << transient;
    // A box is moved and closed, never minimised: minimised, it would leave the game frozen.
    const std::string dialogProperties = Output("xprop -name " + dialogTitle + " _MOTIF_WM_HINTS");
    EXPECT_NE(dialogProperties.find("= 0x3, 0x24, 0x1, 0x0, 0x0"), std::string::npos)
        << dialogProperties;
}

TEST_F(XvfbTest, TurnsPointerAndKeyboardInputIntoEvents) {
    const std::string title = "tavra-test-input-" + std::to_string(getpid());
    const platform::WindowId main = platform_->OpenWindow(test_support::Request(title, 761, 562));
    ASSERT_NE(main, 0);
    const std::vector<std::uint32_t> frame(761 * 562, 0);
    Show(main, frame, 761, 562);
    const long id = Field(Output("xwininfo -name " + title), "Window id:");
    ASSERT_NE(id, -1);
    const std::string window = std::to_string(id);

    Output("xdotool windowfocus --sync " + window + " mousemove --sync --window " + window +
           " 100 50 click --repeat 2 --delay 120 1 click 3 key Left Up Right Down Return KP_Enter "
           "Escape space Tab a z 0 9 shift+b ctrl+c KP_Left KP_Up KP_Right KP_Down Num_Lock "
           "KP_Left KP_Up "
           "Num_Lock mousemove --sync 1 1");

    std::vector<platform::Event> events;
    const std::uint64_t giveUp = platform_->MonotonicMs() + 20000;
    while (auto event = platform_->WaitEvent(giveUp)) {
        EXPECT_EQ(event->window, main);
        events.push_back(*event);
        if (event->type == EventType::MouseLeave) break;
    }
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().type, EventType::MouseLeave);

    std::vector<platform::Event> buttons;
    std::vector<int> keys;
    bool movedThere = false;
    for (const platform::Event& event : events) {
        if (event.type == EventType::MouseDown || event.type == EventType::MouseUp)
            buttons.push_back(event);
        if (event.type == EventType::KeyDown) keys.push_back(event.key);
        if (event.type == EventType::KeyDown && (event.key == 'B' || event.key == 'C')) {
            EXPECT_EQ(event.shift, event.key == 'B' ? platform::kShift : platform::kCtrl);
        }
        movedThere |= event.type == EventType::MouseMove && event.x == 100 && event.y == 50;
    }
    EXPECT_TRUE(movedThere);
    // The keypad's arrows act as arrows with Num Lock off, and give digits with it on.
    EXPECT_EQ(keys, (std::vector<int>{37,  38, 39,  40, 13,  13, 27, 32, 9,  'A', 'Z', '0',
                                      '9', 16, 'B', 17, 'C', 37, 38, 39, 40, 100, 104}));

    struct Expected {
        EventType type;
        platform::MouseButton button;
        unsigned shift;
    };
    using platform::MouseButton;
    const Expected expected[] = {
        {EventType::MouseDown, MouseButton::Left, platform::kLeftButton},
        {EventType::MouseUp, MouseButton::Left, 0},
        {EventType::MouseDown, MouseButton::Left, platform::kLeftButton | platform::kDoubleClick},
        {EventType::MouseUp, MouseButton::Left, 0},
        {EventType::MouseDown, MouseButton::Right, platform::kRightButton},
        {EventType::MouseUp, MouseButton::Right, 0},
    };
    ASSERT_EQ(buttons.size(), std::size(expected));
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(buttons[i].type, expected[i].type);
        EXPECT_EQ(buttons[i].button, expected[i].button);
        EXPECT_EQ(buttons[i].shift, expected[i].shift);
        EXPECT_EQ(buttons[i].x, 100);
        EXPECT_EQ(buttons[i].y, 50);
    }
}

class DeepColourTest : public XvfbTest {
protected:
    void SetUp() override {
#ifdef __SANITIZE_ADDRESS__
        // The renderer loads the system's GL driver, which SDL unloads at quit with memory it
        // still holds; LeakSanitizer can then name no library to put it down to.
        GTEST_SKIP() << "deep colour draws through the GL driver, whose memory LeakSanitizer "
                        "cannot attribute once it is unloaded; the plain build runs this case";
#endif
        Start(30);
    }
};

// A deep-colour screen (30 bits a pixel, as professional monitors have) is true colour too,
// though SDL names no format for it: the game's windows show there with their pixels.
TEST_F(DeepColourTest, ShowsWindowsWithTheirPixels) {
    const std::string title = "tavra-test-deep-" + std::to_string(getpid());
    const platform::WindowId main = platform_->OpenWindow(test_support::Request(title, 200, 100));
    ASSERT_NE(main, 0);
    std::vector<std::uint32_t> frame(200 * 100, 0x00336699u);
    frame[20 * 200 + 10] = 0x00FF8000u;
    Show(main, frame, 200, 100);
    const std::string report = Output("xwininfo -name " + title);
    const long x = Field(report, "Absolute upper-left X:");
    const long y = Field(report, "Absolute upper-left Y:");
    ASSERT_NE(x, -1) << report;
    // Ten bits a channel read back as eight may round down by one.
    const auto near = [](const std::string& seen, std::uint32_t expected) {
        if (seen.size() != 7 || seen[0] != '#') return false;
        const auto value = static_cast<std::uint32_t>(std::stoul(seen.substr(1), nullptr, 16));
        for (int shift : {0, 8, 16}) {
            const int a = static_cast<int>((value >> shift) & 0xFF);
            const int b = static_cast<int>((expected >> shift) & 0xFF);
            if (std::abs(a - b) > 1) return false;
        }
        return true;
    };
    const std::string body = ScreenPixel(x + 100, y + 50), marker = ScreenPixel(x + 10, y + 20);
    EXPECT_TRUE(near(body, 0x336699)) << body;
    EXPECT_TRUE(near(marker, 0xFF8000)) << marker;
}

struct RefusedDisplay {
    const char* name;
    int depth;  // bits per pixel of the server's screen; 0: a display where no server listens
    const char* said;  // what the one line says after the display's name
};

class RefusedDisplayTest : public ::testing::TestWithParam<RefusedDisplay> {};

// A display the game cannot use gets one line naming it, and nothing else on stderr.
TEST_P(RefusedDisplayTest, IsNamedInOneLine) {
    if (!test_support::OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    SavedVariable display("DISPLAY"), wayland("WAYLAND_DISPLAY"), driver("SDL_VIDEODRIVER");
    std::unique_ptr<test_support::Xvfb> server;
    std::string name = ":65000";
    if (GetParam().depth != 0) {
        server = std::make_unique<test_support::Xvfb>(800, 600, GetParam().depth);
        ASSERT_FALSE(server->display().empty()) << "Xvfb did not start";
        name = server->display();
    }
    setenv("DISPLAY", name.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    std::string error;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(platform::CreateSdlPlatform(error), nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(error.rfind(std::string(GetParam().said) + " the X display \"" + name + "\"", 0), 0u)
        << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Displays, RefusedDisplayTest,
    ::testing::Values(RefusedDisplay{"NoServer", 0, "cannot open"},
                      RefusedDisplay{"EightBitColourMap", 8, "cannot draw on"}),
    [](const ::testing::TestParamInfo<RefusedDisplay>& p) { return std::string(p.param.name); });

}  // namespace
