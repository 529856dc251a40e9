// The game on the Win32 backend: a tile press plays "MOVE" through the sound player, a link the
// shell cannot open shows the "Error" box, owned by and centred over the main window, and a fatal
// fault shows in the system's error box.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "assets/assets.h"
#include "blocker/blocker.h"
#include "blocker/home_page.h"
#include "platform/desktop_platform.h"
#include "platform/win32/win32_platform.h"
#include "support/controls.h"
#include "system_calls_recorder.h"
#include "tavra/run.h"
#include "ui/application.h"
#include "ui/resources.h"
#include "window_probe.h"

namespace {

using namespace win32_testing;

class GameOnWin32Test : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        platform = platform::CreateWin32Platform(error);
        ASSERT_TRUE(platform) << error;
        app = std::make_unique<ui::TApplication>(*platform);
        app->InstallResources(assets::ModuleResources());
        app->Title = "Tavra";
        form = app->CreateForm<TForm1>();
        form->Show();
        app->ProcessMessages();
        main = FindWindowTitled("Tavra");
        ASSERT_NE(main, nullptr);
    }
    void TearDown() override {
        form = nullptr;
        app.reset();
    }

    // A press and release as the system delivers them, handled before returning.
    void Click(int x, int y) {
        PostClick(main, x, y);
        app->ProcessMessages();
    }
    void ClickOn(const ui::TControl* control) {
        const auto [x, y] = test_support::MiddleOf(control);
        Click(x, y);
    }

    SystemCallsRecorder recorder;
    std::unique_ptr<platform::Platform> platform;
    std::unique_ptr<ui::TApplication> app;
    TForm1* form = nullptr;
    void* main = nullptr;
};

TEST_F(GameOnWin32Test, ATilePressPlaysMoveFromTheExecutable) {
    const int blank = TForm1::BoardCell(form->BoardTiles[form->LastTile]);
    const int neighbour = blank % 4 == 0 ? blank + 1 : blank - 1;
    Click(kBoard.Left(neighbour) + kBoard.tile / 2, kBoard.Top(neighbour) + kBoard.tile / 2);
    ASSERT_EQ(form->MoveCount, 1);
    ASSERT_EQ(SystemCallsRecorder::sounds().size(), 1u);
    const auto& call = SystemCallsRecorder::sounds().front();
    EXPECT_EQ(call.name, "MOVE");
    EXPECT_EQ(call.module, ProgramModule());
    EXPECT_EQ(call.flags, ResourceAsyncFlags());
}

TEST_F(GameOnWin32Test, ALinkTheShellCannotOpenShowsTheErrorBoxOverTheMainWindow) {
    SystemCallsRecorder::shellResult() = 31;  // no program is associated with the address
    ClickOn(form->SpeedButton2);              // "?"
    ASSERT_TRUE(form->Panel1->Visible.get());
    WatchForBox("Error", main);
    ClickOn(form->Label7);  // the link; returns once the box is closed

    ASSERT_EQ(SystemCallsRecorder::shells().size(), 1u);
    EXPECT_EQ(SystemCallsRecorder::shells().front().owner, main);
    EXPECT_EQ(SystemCallsRecorder::shells().front().verb, "open");
    // Without a home page, the help page beside the executable, by its full path.
    const std::string file = SystemCallsRecorder::shells().front().file;
    if (*HomePage == '\0') {
        EXPECT_EQ(file.find(":\\"), 1u) << file << " is no full path";
        EXPECT_EQ(file.substr(file.find_last_of('\\') + 1), "help.html") << file;
    }
    const BoxSeen box = LastBoxSeen();
    ASSERT_TRUE(box.seen) << "no Error box";
    EXPECT_EQ(box.owner, main);
    EXPECT_FALSE(box.ownerEnabled);
    EXPECT_LE(std::abs(box.centreOffsetX), 2);
    EXPECT_LE(std::abs(box.centreOffsetY), 2);
    EXPECT_EQ(FindWindowTitled("Error"), nullptr);
    EXPECT_TRUE(IsEnabled(main));
}

// The game is a GUI program with no console: the fatal line the program words also shows in the
// system's error box, titled after the game, and the run ends with status 1 once it is answered.
TEST(FatalOnWin32, TheReasonShowsInTheSystemsErrorBox) {
    WatchForSystemBox("Tavra");
    EXPECT_EQ(
        tavra::Run(nullptr, "cannot register the window classes (error 5)", platform::ShowFatal),
        1);
    const SystemBoxSeen box = LastSystemBoxSeen();
    ASSERT_TRUE(box.seen) << "no box";
    EXPECT_EQ(box.text, "cannot register the window classes (error 5)");
}

}  // namespace
