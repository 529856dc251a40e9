// The toolkit's own title bar where the backend wants one: drawn above the client area in the
// window's frame, active or not as the desktop says, its presses moving, minimising or closing
// the window, and every other event reaching the form in client coordinates.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "ui/application.h"
#include "ui/form.h"
#include "ui/title_bar.h"
#include "ui_fixture.h"

namespace {

using platform::Event;
using platform::EventType;
using platform::WindowId;

constexpr int kBar = ui::TitleBarLayout::kHeight;
constexpr ui::TColor kActiveLeft = ui::RGB(0x0a, 0x24, 0x6a);
constexpr ui::TColor kInactiveLeft = ui::RGB(0x80, 0x80, 0x80);

// A desktop that draws no title bars, recording what the bar asks of it.
class BarlessDesktop final : public platform::HeadlessPlatform {
public:
    bool WantsTitleBars() const override { return true; }
    void MoveWindow(WindowId window) override { moved.push_back(window); }
    void MinimiseWindow(WindowId window) override { minimised.push_back(window); }
    std::vector<WindowId> moved, minimised;
};

// The small test form, recording where the presses that reach it land.
class TestForm : public ui_test::TestForm {
public:
    explicit TestForm(ui::TComponent* owner) : ui_test::TestForm(owner) {
        OnMouseDown = [this](ui::TObject*, ui::TMouseButton, ui::TShiftState, int x, int y) {
            presses.push_back({x, y});
        };
    }
    struct Press {
        int x, y;
        bool operator==(const Press&) const = default;
    };
    std::vector<Press> presses;
};

class TitleBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<ui::TApplication>(desktop);
        form = app->CreateForm<TestForm>();
        form->Show();
        app->ProcessMessages();
    }
    WindowId Main() const { return desktop.MainWindow(); }
    std::uint32_t At(WindowId w, int x, int y) const { return desktop.PixelAt(w, x, y) & 0xFFFFFF; }

    BarlessDesktop desktop;
    std::unique_ptr<ui::TApplication> app;
    TestForm* form = nullptr;
};

TEST_F(TitleBarTest, TheFrameCarriesTheBarAboveTheClientAreaActiveAsTheDesktopSays) {
    const auto* window = desktop.FindWindow(Main());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->request.width, 200);
    EXPECT_EQ(window->request.height, 120 + kBar);
    EXPECT_EQ(At(Main(), 0, kBar / 2), kInactiveLeft);
    EXPECT_EQ(At(Main(), 0, kBar), ui::RGB(10, 20, 30));
    EXPECT_EQ(At(Main(), 199, kBar + 119), ui::RGB(10, 20, 30));
    // Close and minimise: the button faces at their places.
    const ui::TitleBarLayout layout{200, true};
    EXPECT_EQ(At(Main(), layout.CloseButton().Left + 3, 5), ui::clBtnFace);
    EXPECT_EQ(At(Main(), layout.MinimiseButton().Left + 3, 5), ui::clBtnFace);

    desktop.Push(Event{EventType::Activated, Main()});
    app->ProcessMessages();
    EXPECT_EQ(At(Main(), 0, kBar / 2), kActiveLeft);
    EXPECT_EQ(At(Main(), 0, kBar), ui::RGB(10, 20, 30)) << "the client area was drawn over";
    desktop.Push(Event{EventType::Deactivated, Main()});
    app->ProcessMessages();
    EXPECT_EQ(At(Main(), 0, kBar / 2), kInactiveLeft);
}

// Presses on each part of the main window, each from a fresh window.
struct PressCase {
    const char* name;
    int x, y;  // in the window's frame, bar included
    std::vector<TestForm::Press> formPresses;
    int moves, minimises;
    bool closed;
};

const ui::TitleBarLayout kMainBar{200, true};
const PressCase kPresses[] = {
    {"ClientAreaReachesTheFormShifted", 10, kBar + 5, {{10, 5}}, 0, 0, false},
    {"CaptionMovesTheWindow", 60, 8, {}, 1, 0, false},
    {"MinimiseMinimises", kMainBar.MinimiseButton().Left + 4, 8, {}, 0, 1, false},
    {"CloseCloses", kMainBar.CloseButton().Left + 4, 8, {}, 0, 0, true},
};

class TitleBarPress : public TitleBarTest, public ::testing::WithParamInterface<PressCase> {};

TEST_P(TitleBarPress, DoesWhatThePartIsFor) {
    const PressCase& c = GetParam();
    desktop.PushClick(Main(), c.x, c.y);
    desktop.PushAdvance(10);
    // Reached only while the game runs on after the press.
    bool ranOn = false;
    desktop.PushCall([&] { ranOn = true; });
    app->Run();
    EXPECT_EQ(form->presses, c.formPresses);
    EXPECT_EQ(desktop.moved.size(), static_cast<std::size_t>(c.moves));
    EXPECT_EQ(desktop.minimised.size(), static_cast<std::size_t>(c.minimises));
    EXPECT_EQ(!ranOn, c.closed);
}

INSTANTIATE_TEST_SUITE_P(Parts, TitleBarPress, ::testing::ValuesIn(kPresses),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(TitleBarTest, AButtonReleasedOffItDoesNothing) {
    desktop.PushMouseDown(Main(), kMainBar.CloseButton().Left + 4, 8);
    desktop.Push(Event{EventType::MouseMove, Main(), 20, kBar + 20});
    desktop.PushMouseUp(Main(), 20, kBar + 20);
    desktop.PushAdvance(10);
    bool ranOn = false;
    desktop.PushCall([&] { ranOn = true; });
    app->Run();
    EXPECT_TRUE(form->presses.empty());
    EXPECT_TRUE(ranOn) << "the window closed";
}

TEST_F(TitleBarTest, ABoxHasCloseButNoMinimiseAndItsCloseAnswersIt) {
    desktop.autoDismissDialogs = false;
    std::optional<std::uint32_t> closeFace, minimiseSlot, caption;
    desktop.PushCall([&] {
        const WindowId box = desktop.OpenDialog();
        const int width = desktop.FindWindow(box)->request.width;
        const ui::TitleBarLayout layout{width, false};
        closeFace = At(box, layout.CloseButton().Left + 3, 5);
        // Where the main window has its minimise button.
        minimiseSlot =
            At(box, layout.CloseButton().Left - 2 - ui::TitleBarLayout::kButtonWidth + 3, 5);
        caption = At(box, 0, kBar / 2);
        desktop.PushClick(box, layout.CloseButton().Left + 4, 8);
    });
    EXPECT_EQ(app->MessageBox("Text", "Box", ui::MB_OK), ui::IDOK);
    EXPECT_EQ(closeFace, ui::clBtnFace);
    ASSERT_TRUE(minimiseSlot);
    EXPECT_NE(*minimiseSlot, ui::clBtnFace) << "the box offers minimise";
    EXPECT_EQ(caption, kInactiveLeft);
    EXPECT_TRUE(desktop.minimised.empty());
    EXPECT_FALSE(form->Closed()) << "the box's close closed the main window";
}

}  // namespace
