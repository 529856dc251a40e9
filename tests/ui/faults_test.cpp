// The widget layer when something goes wrong around it: refused windows, quits and closes
// through a modal box, a press whose release a box took, and failures the desktop reports late.
#include <string>
#include <vector>

#include "ui/controls.h"
#include "ui/shell.h"
#include "ui/timer.h"
#include "ui_fixture.h"

using namespace ui;
using platform::EventType;
using ui_test::UiTest;

namespace {

struct RefusedCase {
    const char* name;
    platform::WindowRole role;
    const char* failure;
};

class RefusedWindowTest : public UiTest, public ::testing::WithParamInterface<RefusedCase> {};

// Without its window a form or a box could never be answered nor closed: the program ends
// with a reason instead of waiting for input that cannot come.
TEST_P(RefusedWindowTest, EndsTheProgramWithAReason) {
    platform.refuseRole = GetParam().role;
    int boxesReturned = 0;
    platform.PushCall([&] {
        app->MessageBox("Hello", "Greeting", MB_OK);
        ++boxesReturned;
    });
    platform.PushAdvance(100000);  // never reached: the run has ended by then
    app->Run();
    EXPECT_TRUE(app->Terminated());
    EXPECT_EQ(app->Failure(), GetParam().failure);
    EXPECT_FALSE(platform.ScriptEmpty());
    EXPECT_EQ(boxesReturned, GetParam().role == platform::WindowRole::Dialog ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Roles, RefusedWindowTest,
    ::testing::Values(RefusedCase{"Main", platform::WindowRole::Main,
                                  "cannot create the window \"Test\""},
                      RefusedCase{"Dialog", platform::WindowRole::Dialog,
                                  "cannot create the message box \"Greeting\""}),
    [](const ::testing::TestParamInfo<RefusedCase>& p) { return std::string(p.param.name); });

enum class Target { None, Box, Main };

struct BoxEventCase {
    const char* name;
    EventType type;
    Target target;
    bool boxCloses;  // the event itself ends the box
    bool programEnds;
};

class BoxEventTest : public UiTest, public ::testing::WithParamInterface<BoxEventCase> {};

TEST_P(BoxEventTest, AQuitEndsEverythingACloseRequestOnlyReachesTheBox) {
    const BoxEventCase& c = GetParam();
    platform.autoDismissDialogs = false;
    form->Show();
    bool boxOutlivedTheEvent = false;
    platform.PushCall([&] {
        const platform::WindowId box = platform.OpenDialog();
        ASSERT_NE(box, 0);
        platform.Push({c.type, c.target == Target::Box    ? box
                               : c.target == Target::Main ? Main()
                                                          : 0});
        // Reached only while the box's loop still runs.
        platform.PushCall([&] {
            boxOutlivedTheEvent = platform.OpenDialog() != 0;
            platform.PushPressDialogOk();
        });
    });
    EXPECT_EQ(app->MessageBox("Waiting", "Box", MB_OK), IDOK);
    EXPECT_EQ(boxOutlivedTheEvent, !c.boxCloses);
    EXPECT_EQ(app->Terminated(), c.programEnds);
    EXPECT_EQ(form->Closed(), c.programEnds);
    EXPECT_TRUE(app->Failure().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Events, BoxEventTest,
    ::testing::Values(BoxEventCase{"QuitWithABoxOpen", EventType::Quit, Target::None, true, true},
                      BoxEventCase{"CloseRequestForTheBox", EventType::CloseRequest, Target::Box,
                                   true, false},
                      BoxEventCase{"CloseRequestForTheMainWindowBelowABox", EventType::CloseRequest,
                                   Target::Main, false, false}),
    [](const ::testing::TestParamInfo<BoxEventCase>& p) { return std::string(p.param.name); });

TEST_F(UiTest, APressThatOpensABoxLeavesNoControlHoldingTheMouse) {
    form->Show();
    auto* opener = Add<TSpeedButton>(form, 0, 0, 50, 30);
    auto* other = Add<TSpeedButton>(form, 100, 0, 50, 30);
    opener->OnMouseDown = [](TObject*, TMouseButton, TShiftState, int, int) {
        ShowMessage("Opened");
    };
    int otherClicks = 0;
    other->OnClick = [&](TObject*) { ++otherClicks; };
    // The box answers the press; its release happens over the box, never reaching the form.
    platform.PushMouseDown(Main(), 10, 10);
    app->ProcessMessages();
    ASSERT_EQ(platform.dialogs.size(), 1u);
    ASSERT_EQ(platform.OpenDialog(), 0);

    platform.Push({EventType::MouseMove, Main(), 120, 10});
    app->ProcessMessages();
    // A flat button shows a raised border under the pointer, and a sunken one while pressed.
    EXPECT_EQ(PixelAt(100, 0), clBtnHighlight) << "the pointer is followed again";
    EXPECT_EQ(PixelAt(0, 0), RGB(10, 20, 30)) << "the button that opened the box stays pressed";
    platform.PushClick(Main(), 120, 10);
    app->ProcessMessages();
    EXPECT_EQ(otherClicks, 1);
}

struct OpenCase {
    const char* name;
    bool refusedAtOnce;     // else the opener starts and reports its failure later
    bool boxOpenMeanwhile;  // another box is up when the failure arrives
};

class OpenFailureTest : public UiTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenFailureTest, TheFailureRunsOnceWithNoOtherBoxOpenWhileTimersTick) {
    const OpenCase& c = GetParam();
    form->Show();
    auto* timer = Create<TTimer>(form);
    int ticks = 0;
    timer->OnTimer = [&](TObject*) { ++ticks; };
    platform.openAddressResult = !c.refusedAtOnce;
    std::vector<std::string> log;
    const auto failed = [&] {
        log.push_back("failed with " + std::to_string(platform.dialogs.size()) + " box(es) shown");
    };
    platform.PushCall([&] {
        ShellOpen("https://example.test/", failed);
        log.push_back("returned");
    });
    platform.PushAdvance(2500);
    if (c.boxOpenMeanwhile) {
        platform.autoDismissDialogs = false;
        platform.PushCall([&] {
            app->MessageBox("Busy", "Other", MB_OK);
            log.push_back("other box closed");
        });
    }
    if (!c.refusedAtOnce) platform.Push({EventType::OpenFailed, 0});
    platform.PushAdvance(1000);
    platform.PushPressDialogOk();
    app->Run();

    const std::vector<std::string> expected =
        c.refusedAtOnce      ? std::vector<std::string>{"failed with 0 box(es) shown", "returned"}
        : c.boxOpenMeanwhile ? std::vector<std::string>{"returned", "other box closed",
                                                        "failed with 1 box(es) shown"}
                             : std::vector<std::string>{"returned", "failed with 0 box(es) shown"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(platform.addresses, std::vector<std::string>{"https://example.test/"});
    EXPECT_EQ(ticks, 3) << "timers kept ticking";
}

INSTANTIATE_TEST_SUITE_P(Ways, OpenFailureTest,
                         ::testing::Values(OpenCase{"RefusedAtOnce", true, false},
                                           OpenCase{"ReportedLater", false, false},
                                           OpenCase{"ReportedWhileABoxIsOpen", false, true}),
                         [](const ::testing::TestParamInfo<OpenCase>& p) {
                             return std::string(p.param.name);
                         });

struct PileCase {
    const char* name;
    int failuresTogether;    // reported one after the other, before the first box
    int failuresWhileShown;  // reported while the failure's own box is up
    int failuresAfter;       // reported once that box has closed
    int boxes;
};

class FailurePileTest : public UiTest, public ::testing::WithParamInterface<PileCase> {};

// Quick presses on a link whose opener fails slowly report one failure each; one box tells of
// all that come while one is due or shown, and a failure after it has closed is news again.
TEST_P(FailurePileTest, FailuresOfTheSameOpenShareOneBox) {
    const PileCase& c = GetParam();
    form->Show();
    platform.autoDismissDialogs = false;
    int boxes = 0;
    const auto failed = [&] {
        ++boxes;
        ShowMessage("Failed");
    };
    const int opens = c.failuresTogether + c.failuresWhileShown + c.failuresAfter;
    platform.PushCall([&] {
        for (int i = 0; i < opens; ++i) ShellOpen("https://example.test/", failed);
    });
    for (int i = 0; i < c.failuresTogether; ++i) platform.Push({EventType::OpenFailed, 0});
    platform.PushAdvance(10);
    for (int i = 0; i < c.failuresWhileShown; ++i) platform.Push({EventType::OpenFailed, 0});
    platform.PushPressDialogOk();
    platform.PushAdvance(10);
    for (int i = 0; i < c.failuresAfter; ++i) platform.Push({EventType::OpenFailed, 0});
    platform.PushAdvance(10);
    platform.PushPressDialogOk();  // nothing when no box is up
    platform.PushAdvance(10);
    platform.PushCall([&] { app->Terminate(); });
    app->Run();
    EXPECT_EQ(boxes, c.boxes);
}

INSTANTIATE_TEST_SUITE_P(Reports, FailurePileTest,
                         ::testing::Values(PileCase{"One", 1, 0, 0, 1},
                                           PileCase{"ThirtyTogether", 30, 0, 0, 1},
                                           PileCase{"MoreWhileItsBoxIsUp", 1, 20, 0, 1},
                                           PileCase{"AnotherAfterItsBoxClosed", 1, 5, 1, 2}),
                         [](const ::testing::TestParamInfo<PileCase>& p) {
                             return std::string(p.param.name);
                         });

TEST_F(UiTest, AQuitWhileALateFailureShowsItsBoxEndsTheRunAtOnce) {
    form->Show();
    platform.autoDismissDialogs = false;
    platform.PushCall([] { ShellOpen("https://example.test/", [] { ShowMessage("Failed"); }); });
    platform.Push({EventType::OpenFailed, 0});
    platform.PushCall([this] { ASSERT_NE(platform.OpenDialog(), 0); });
    platform.Push({EventType::Quit, 0});
    platform.PushAdvance(100000);  // never reached: nothing waits once the quit is handled
    app->Run();
    EXPECT_TRUE(app->Terminated());
    EXPECT_FALSE(platform.ScriptEmpty());
    EXPECT_EQ(platform.MonotonicMs(), 1000u);
}

}  // namespace
