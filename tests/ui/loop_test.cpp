// Timers on virtual time and the modal message box's nested loop.
#include <vector>

#include "ui/timer.h"
#include "ui_fixture.h"

using namespace ui;
using ui_test::UiTest;

class TimerTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        timer = Create<TTimer>(form);
        timer->Enabled = false;
        timer->Interval = 1000;
        timer->OnTimer = [this](TObject*) { ticks.push_back(platform.MonotonicMs() - start); };
        form->Show();
    }
    void Enable() {
        start = platform.MonotonicMs();
        timer->Enabled = true;
    }
    TTimer* timer = nullptr;
    std::vector<std::uint64_t> ticks;
    std::uint64_t start = 0;
};

TEST_F(TimerTest, TicksEveryIntervalFromWhenItWasEnabled) {
    Enable();
    platform.PushAdvance(3500);
    platform.PushCall([this] { timer->Enabled = false; });
    platform.PushAdvance(5000);
    app->Run();
    EXPECT_EQ(ticks, (std::vector<std::uint64_t>{1000, 2000, 3000}));
}

TEST_F(TimerTest, ADisabledTimerNeverTicksAndReEnablingRestartsTheCount) {
    platform.PushAdvance(2500);
    platform.PushCall([this] { Enable(); });
    platform.PushAdvance(400);
    platform.PushCall([this] {
        timer->Enabled = false;
        timer->Enabled = true;
    });
    platform.PushAdvance(1500);
    app->Run();
    EXPECT_EQ(ticks, (std::vector<std::uint64_t>{1400}));
}

TEST_F(TimerTest, LateTicksMergeInsteadOfBursting) {
    Enable();
    platform.PushAdvance(900);
    platform.PushCall([this] { platform.AdvanceMonotonic(2600); });  // the loop was busy
    platform.PushAdvance(1000);
    app->Run();
    EXPECT_EQ(ticks, (std::vector<std::uint64_t>{3500, 4500}));
}

TEST_F(TimerTest, MessageBoxKeepsTimersTickingRefusesInputToTheMainWindowAndReturnsOnOk) {
    int presses = 0;
    auto* image = Add<TImage>(form, 0, 0, 100, 100);
    image->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++presses; };
    std::vector<int> keys;
    form->OnKeyDown = [&](TObject*, int& key, TShiftState) { keys.push_back(key); };
    Enable();

    platform.autoDismissDialogs = false;
    platform.PushAdvance(2500);
    platform.PushMouseDown(Main(), 10, 10);
    platform.PushKey(Main(), VK_LEFT);
    platform.PushCall([this] {
        timer->Enabled = false;  // a handler may change the main form meanwhile; it repaints
        EXPECT_EQ(platform.dialogs.size(), 1u);
    });
    platform.PushPressDialogOk();
    const int result = app->MessageBox("Hello there", "Caption", MB_OK);

    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(ticks, (std::vector<std::uint64_t>{1000, 2000}));
    EXPECT_EQ(presses, 0);
    EXPECT_TRUE(keys.empty());
    ASSERT_EQ(platform.dialogs.size(), 1u);
    EXPECT_EQ(platform.dialogs[0].caption, "Caption");
    EXPECT_EQ(platform.dialogs[0].text, "Hello there");
    EXPECT_FALSE(platform.dialogs[0].errorIcon);
    EXPECT_FALSE(platform.FindWindow(platform.dialogs[0].window)->open);

    // Input reaches the main window again once the box is gone.
    platform.PushMouseDown(Main(), 10, 10);
    app->ProcessMessages();
    EXPECT_EQ(presses, 1);
}

TEST_F(UiTest, MessageBoxClosesOnAClickOnOkButNotElsewhere) {
    platform.autoDismissDialogs = false;
    bool checked = false;
    platform.PushCall([&] {
        const platform::WindowId box = platform.OpenDialog();
        const auto* window = platform.FindWindow(box);
        ASSERT_NE(window, nullptr);
        // The OK button sits centred at the bottom; find it from the painted frame.
        const int w = window->spec.width, h = window->spec.height;
        platform.PushClick(box, 3, 3);  // not the button
        platform.PushCall([&, box] { EXPECT_TRUE(platform.FindWindow(box)->open); });
        platform.PushClick(box, w / 2, h - 20);
        checked = true;
    });
    app->MessageBox("Click OK", "Test", MB_OK);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(platform.ScriptEmpty());
}

TEST_F(UiTest, ShowMessageIsCaptionedWithTheApplicationTitleAndMessageBoxCanShowTheErrorIcon) {
    ShowMessage("Done");
    app->MessageBox("Broken", "Error", MB_ICONERROR);
    ASSERT_EQ(platform.dialogs.size(), 2u);
    EXPECT_EQ(platform.dialogs[0].caption, "Test app");
    EXPECT_FALSE(platform.dialogs[0].errorIcon);
    EXPECT_EQ(platform.dialogs[1].caption, "Error");
    EXPECT_TRUE(platform.dialogs[1].errorIcon);
    // The icon is red where there is none in the plain box.
    const auto redPixels = [this](platform::WindowId id) {
        int n = 0;
        for (std::uint32_t p : platform.FindWindow(id)->frame)
            if (((p >> 16) & 0xFF) > 180 && ((p >> 8) & 0xFF) < 80) ++n;
        return n;
    };
    EXPECT_EQ(redPixels(platform.dialogs[0].window), 0);
    EXPECT_GT(redPixels(platform.dialogs[1].window), 200);
}

TEST_F(UiTest, ACloseRequestEndsTheRunLoop) {
    form->Show();
    platform.Push({platform::EventType::CloseRequest, Main()});
    platform.PushAdvance(100000);  // never reached
    app->Run();
    EXPECT_TRUE(form->Closed());
    EXPECT_FALSE(platform.ScriptEmpty());
}
