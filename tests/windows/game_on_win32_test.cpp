// The game on the Win32 backend: a tile press plays "MOVE" through the sound player, and a link
// the shell cannot open shows the "Error" box, owned by and centred over the main window.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#define UNICODE
#include <windows.h>
#include <mmsystem.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "assets/assets.h"
#include "blocker/blocker.h"
#include "platform/win32/win32_platform.h"
#include "system_calls_recorder.h"
#include "ui/application.h"
#include "ui/resources.h"

namespace {

using win32_testing::SystemCallsRecorder;

class GameOnWin32Test : public ::testing::Test {
protected:
    void SetUp() override {
        ui::InstallResources(assets::ModuleResources());
        std::string error;
        platform = platform::CreateWin32Platform(error);
        ASSERT_TRUE(platform) << error;
        app = std::make_unique<ui::TApplication>(*platform);
        app->Title = "Tavra";
        form = app->CreateForm<TForm1>();
        form->Show();
        app->ProcessMessages();
        main = FindWindowW(L"TavraWindow", L"Tavra");
        ASSERT_NE(main, nullptr);
    }
    void TearDown() override {
        form = nullptr;
        app.reset();
    }

    // A press and release as the system delivers them, handled before returning.
    void Click(int x, int y) {
        const LPARAM at = MAKELPARAM(x, y);
        PostMessageW(main, WM_MOUSEMOVE, 0, at);
        PostMessageW(main, WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessageW(main, WM_LBUTTONUP, 0, at);
        app->ProcessMessages();
    }

    SystemCallsRecorder recorder;
    std::unique_ptr<platform::Platform> platform;
    std::unique_ptr<ui::TApplication> app;
    TForm1* form = nullptr;
    HWND main = nullptr;
};

TEST_F(GameOnWin32Test, ATilePressPlaysMoveFromTheExecutable) {
    const int blank = TForm1::BoardCell(form->BoardTiles[form->LastTile]);
    const int neighbour = blank % 4 == 0 ? blank + 1 : blank - 1;
    Click(2 + 140 * (neighbour % 4) + 70, 2 + 140 * (neighbour / 4) + 70);
    ASSERT_EQ(form->MoveCount, 1);
    ASSERT_EQ(SystemCallsRecorder::sounds().size(), 1u);
    const auto& call = SystemCallsRecorder::sounds().front();
    EXPECT_EQ(call.name, "MOVE");
    EXPECT_EQ(call.module, static_cast<void*>(GetModuleHandleW(nullptr)));
    EXPECT_EQ(call.flags, static_cast<unsigned long>(SND_RESOURCE | SND_ASYNC));
}

// What the box looked like while it was open; read by a timer inside the box's own loop.
struct SeenBox {
    HWND owner = nullptr;
    bool ownerEnabled = true;
    RECT box{}, main{};
    int ticks = 0;
    bool seen = false;
    HWND mainWindow = nullptr;
};
SeenBox seenBox;

void CALLBACK InspectBox(HWND, UINT, UINT_PTR timer, DWORD) {
    ++seenBox.ticks;
    if (HWND box = FindWindowW(L"TavraWindow", L"Error")) {
        seenBox.seen = true;
        seenBox.owner = GetWindow(box, GW_OWNER);
        seenBox.ownerEnabled = IsWindowEnabled(seenBox.mainWindow) != FALSE;
        GetWindowRect(box, &seenBox.box);
        GetWindowRect(seenBox.mainWindow, &seenBox.main);
        PostMessageW(box, WM_CLOSE, 0, 0);  // the box's close button, as OK
        KillTimer(nullptr, timer);
    } else if (seenBox.ticks > 400) {
        KillTimer(nullptr, timer);  // no box after seconds: let the test fail rather than hang
    }
}

TEST_F(GameOnWin32Test, ALinkTheShellCannotOpenShowsTheErrorBoxOverTheMainWindow) {
    SystemCallsRecorder::shellResult() = SE_ERR_NOASSOC;
    Click(606, 528);  // "?"
    ASSERT_TRUE(form->Panel1->Visible.get());
    seenBox = SeenBox{};
    seenBox.mainWindow = main;
    SetTimer(nullptr, 0, 25, InspectBox);
    Click(266, 398);  // the link; returns once the box is closed

    ASSERT_EQ(SystemCallsRecorder::shells().size(), 1u);
    EXPECT_EQ(SystemCallsRecorder::shells().front().owner, static_cast<void*>(main));
    EXPECT_EQ(SystemCallsRecorder::shells().front().verb, "open");
    ASSERT_TRUE(seenBox.seen);
    EXPECT_EQ(seenBox.owner, main);
    EXPECT_FALSE(seenBox.ownerEnabled);
    EXPECT_LE(std::abs((seenBox.box.left + seenBox.box.right) - (seenBox.main.left + seenBox.main.right)), 2);
    EXPECT_EQ(FindWindowW(L"TavraWindow", L"Error"), nullptr);
    EXPECT_TRUE(IsWindowEnabled(main));
}

}  // namespace
