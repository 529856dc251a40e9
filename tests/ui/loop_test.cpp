// Timers on virtual time, the modal message box's nested loop, and repainting only what changed.
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "ui/timer.h"
#include "ui_fixture.h"

using namespace ui;
using ui_test::UiTest;

// Fixture with a timer that starts disabled, ticks every 1000 ms once enabled, and records each
// tick as the virtual milliseconds passed since Enable, so the expected values do not depend on
// the clock's absolute start.
class TimerTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The timer is owned by the form. It stays disabled here, so no interval counts until a
        // test calls Enable.
        timer = Create<TTimer>(form);
        timer->Enabled = false;
        timer->Interval = 1000;
        timer->OnTimer = [this](TObject*) { ticks.push_back(platform.MonotonicMs() - start); };
        form->Show();
    }
    // Start is read before the timer is enabled, so a tick exactly one interval later records 1000
    // and not some offset.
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
    // 3500 ms of virtual time gives ticks at 1000, 2000 and 3000. After the timer is disabled, the
    // next 5000 ms add nothing.
    platform.PushAdvance(3500);
    platform.PushCall([this] { timer->Enabled = false; });
    platform.PushAdvance(5000);
    app->Run();
    EXPECT_EQ(ticks, (std::vector<std::uint64_t>{1000, 2000, 3000}));
}

// Trace: the first 2500 ms pass while the timer is disabled, so nothing ticks. Enable sets start
// at 2500. The disable and enable 400 ms later restart the interval, so the only tick is 400 +
// 1000 = 1400. The last advance reaches only 1900.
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
    // The clock jumps from 900 to 3500 with no processing in between. The ticks due at 1000, 2000
    // and 3000 collapse into one at 3500, and the next comes a full interval later, at 4500.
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

    // With auto-dismiss off, the box stays open until the scripted OK press, so every earlier
    // event runs inside MessageBox's nested loop.
    platform.autoDismissDialogs = false;
    platform.PushAdvance(2500);
    platform.PushMouseDown(Main(), 10, 10);
    platform.PushKey(Main(), VK_LEFT);
    platform.PushCall([this] {
        timer->Enabled = false;  // a handler may change the main form meanwhile; it repaints
        EXPECT_EQ(platform.dialogs.size(), 1u);
    });
    platform.PushPressDialogOk();
    // The nested loop consumes the whole script. The ticks at 1000 and 2000 show timers ran, while
    // the mouse press and key aimed at the main window were dropped.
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
    // The same press, queued after the box closed, now reaches the image: presses goes from 0 to
    // 1.
    app->ProcessMessages();
    EXPECT_EQ(presses, 1);
}

TEST_F(UiTest, MessageBoxClosesOnAClickOnOkButNotElsewhere) {
    platform.autoDismissDialogs = false;
    bool checked = false;
    platform.PushCall([&] {
        // Runs inside the nested loop, so the box is already open. The clicks are queued from here
        // so they land on that box.
        const platform::WindowId box = platform.OpenDialog();
        const auto* window = platform.FindWindow(box);
        ASSERT_NE(window, nullptr);
        // The OK button sits centred at the bottom; find it from the painted frame.
        const int w = window->request.width, h = window->request.height;
        // A click in the corner misses the button. The queued check then confirms the box is still
        // open before the second click at the button's centre closes it.
        platform.PushClick(box, 3, 3);  // not the button
        platform.PushCall([&, box] { EXPECT_TRUE(platform.FindWindow(box)->open); });
        platform.PushClick(box, w / 2, h - 20);
        checked = true;
    });
    app->MessageBox("Click OK", "Test", MB_OK);
    EXPECT_TRUE(checked);
    // An empty script means the click on OK ended MessageBox and every queued event was consumed.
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
        // A pixel counts as red when bits 16–23 exceed 180 and bits 8–15 stay below 80. The plain
        // box must have none, and the error box more than 200.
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
    // The close request ends Run before this advance is taken, so the script is left non-empty.
    platform.PushAdvance(100000);  // never reached
    app->Run();
    EXPECT_TRUE(form->Closed());
    EXPECT_FALSE(platform.ScriptEmpty());
}

// Painting only what changed: a control that moves, shrinks or hides leaves nothing of itself
// behind on the window, and only the parts that changed are presented.
class DirtyRepaint : public ui_test::UiTest {
protected:
    // Shown is what the window last presented. Whole is a full fresh paint of the form, so
    // equality means the incremental repaint left nothing stale.
    std::vector<std::uint32_t> Shown() const { return platform.FindWindow(Main())->frame; }
    std::vector<std::uint32_t> Whole() const {
        ui::Bitmap32 full;
        form->PaintTo(full);
        return {full.Data(), full.Data() + full.Width() * full.Height()};
    }
};

TEST_F(DirtyRepaint, ControlsThatMoveShrinkOrHideLeaveNoTrace) {
    auto* box = Add<ui::TPanel>(form, 10, 10, 30, 30);
    box->Color = ui::RGB(200, 0, 0);
    form->Show();
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"moved right", [&] { box->Left = 100; }},
        {"moved down", [&] { box->Top = 60; }},
        {"shrunk", [&] { box->SetBounds(100, 60, 10, 5); }},
        {"hidden", [&] { box->Visible = false; }},
        {"shown elsewhere", [&] { box->SetBounds(5, 5, 20, 20), box->Visible = true; }},
    };
    // Changes build on each other: each one starts from the box's state after the previous step.
    // ASSERT stops at the first mismatch, and SCOPED_TRACE names that step.
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        change();
        app->ProcessMessages();
        ASSERT_TRUE(Shown() == Whole());
    }
}

TEST_F(DirtyRepaint, DistantChangesArePresentedApartAndTouchingOnesTogether) {
    auto* left = Add<ui::TPanel>(form, 0, 0, 20, 20);
    auto* beside = Add<ui::TPanel>(form, 20, 0, 20, 20);
    auto* far = Add<ui::TPanel>(form, 150, 90, 20, 20);
    form->Show();
    app->ProcessMessages();
    left->Color = ui::RGB(1, 2, 3);
    beside->Color = ui::RGB(4, 5, 6);
    far->Color = ui::RGB(7, 8, 9);
    // Left (0,0,20,20) and beside (20,0,40,20) share the edge x = 20, so they merge into
    // (0,0,40,20). Far touches neither and stays its own rectangle.
    EXPECT_EQ(form->DirtyRects(), (std::vector<ui::TRect>{{0, 0, 40, 20}, {150, 90, 170, 110}}));
    const int before = platform.FindWindow(Main())->presents;
    app->ProcessMessages();
    // One present for each dirty rectangle: two rectangles, two presents.
    EXPECT_EQ(platform.FindWindow(Main())->presents, before + 2);
    EXPECT_TRUE(Shown() == Whole());
    EXPECT_TRUE(form->DirtyRects().empty());
}

// A backend that lends its own buffer, as one whose window surface holds the frame does: the
// form paints straight into it, and whatever the buffer, it must end up as a whole repaint.
class LendingPlatform : public platform::HeadlessPlatform {
public:
    // Returning nullopt makes the form paint into a frame of its own. Fresh is true whenever the
    // buffer differs from the last one lent, which includes the first call, when buffer is still
    // null.
    std::optional<platform::FrameTarget> LendFrame(platform::WindowId) override {
        if (!lend) return std::nullopt;
        const bool fresh = buffer != &buffers[which];
        buffer = &buffers[which];
        // The size is fixed at 200 by 120, matching the test form's client area.
        buffer->resize(200 * 120);
        return platform::FrameTarget{buffer->data(), 200, 120, fresh};
    }
    bool lend = true;
    int which = 0;
    std::vector<std::uint32_t> buffers[2];
    std::vector<std::uint32_t>* buffer = nullptr;
};

TEST(LentFrame, TheFormPaintsIntoTheLentBufferWhicheverItIs) {
    LendingPlatform platform;
    ui::TApplication app(platform);
    auto* form = app.CreateForm<ui_test::TestForm>();
    auto* box = ui::Create<ui::TPanel>(form);
    box->SetParent(form);
    box->SetBounds(10, 10, 30, 30);
    box->Color = ui::RGB(200, 0, 0);
    const auto whole = [&] {
        ui::Bitmap32 full;
        form->PaintTo(full);
        return std::vector<std::uint32_t>(full.Data(), full.Data() + full.Width() * full.Height());
    };
    form->Show();
    app.ProcessMessages();
    // While a buffer is lent, the form's own frame stays empty.
    EXPECT_EQ(form->Frame().Width(), 0);  // no copy of its own beside the lent one
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"a control moved", [&] { box->Left = 100; }},
        {"another buffer lent", [&] { platform.which = 1; }},
        {"lending withdrawn", [&] { platform.lend = false, box->Top = 60; }},
        {"lent again", [&] { platform.lend = true, box->Left = 5; }},
    };
    // "lent again" hands back buffers[1] with fresh false, even though the form painted elsewhere
    // meanwhile. The comparisons below check that the lent buffer still ends up fully repainted.
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        change();
        // Marking only the box leaves the buffer switch or withdrawal for Update to detect on its
        // own.
        box->Invalidate();  // only the box is marked: Update must see what else is stale
        app.ProcessMessages();
        ASSERT_EQ(platform.FindWindow(form->Window())->frame, whole());
        if (platform.lend)
            ASSERT_EQ(*platform.buffer, whole());
        else
            ASSERT_EQ(
                std::vector<std::uint32_t>(form->Frame().Data(), form->Frame().Data() + 200 * 120),
                whole());
    }
}
