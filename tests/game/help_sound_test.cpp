// The help panel and its web link, and the sound effects with their switch.
#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "support/game_fixture.h"
#include "ui/sound.h"

namespace {

using testing_support::GameTest;

constexpr const char* kHelp =
    "Rearrange the larger tiles to match the pattern of the smaller tiles on the right. All "
    "patterns can be completed, it just might take a little time.\r\n\r\nEnjoy!";

// Form coordinates of the help button, the panel's parts, and the sound check box.
constexpr int kHelpX = 606, kHelpY = 528;
constexpr int kLinkX = 266, kLinkY = 398;
constexpr int kSfxX = 661, kSfxY = 389;

class HelpTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        StartGame(testing_support::kMixed, testing_support::BlankInto(5));
    }
};

TEST_F(HelpTest, TheHelpButtonShowsThePanelWithTheHelpText) {
    EXPECT_EQ(form->Label6->Caption, "");
    Click(kHelpX, kHelpY);
    EXPECT_TRUE(form->Panel1->Visible);
    EXPECT_EQ(form->Label6->Caption, kHelp);
    EXPECT_TRUE(platform.sounds.empty());
}

struct PanelPress {
    const char* name;
    int x, y;
    bool staysOpen;
};

class HelpPanelTest : public HelpTest, public ::testing::WithParamInterface<PanelPress> {};

TEST_P(HelpPanelTest, OnlyOkAndTheFreeAreaCloseThePanel) {
    const PanelPress& p = GetParam();
    Click(kHelpX, kHelpY);
    ASSERT_TRUE(form->Panel1->Visible);
    Click(p.x, p.y);
    EXPECT_EQ(form->Panel1->Visible, p.staysOpen);
    EXPECT_EQ(form->Label6->Caption, kHelp);
    // The tiles beneath the panel take no press.
    EXPECT_EQ(form->MoveCount, 0);
    EXPECT_TRUE(platform.sounds.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Presses, HelpPanelTest,
    ::testing::Values(PanelPress{"OnTheHelpText", 300, 250, true},
                      PanelPress{"OnTheFreeArea", 150, 300, false},
                      PanelPress{"OnOk", 386, 436, false},
                      PanelPress{"OnTheHelpButtonAgain", kHelpX, kHelpY, true}),
    [](const ::testing::TestParamInfo<PanelPress>& p) { return std::string(p.param.name); });

TEST_F(HelpTest, TheLinkOpensTheSiteAddress) {
    Click(kHelpX, kHelpY);
    Click(kLinkX, kLinkY);
    EXPECT_EQ(platform.addresses, std::vector<std::string>{"https://tavra.example.org/"});
    EXPECT_TRUE(platform.dialogs.empty());
    EXPECT_TRUE(form->Panel1->Visible);
}

struct LinkFailure {
    const char* name;
    bool refusedAtOnce;  // else the opener starts and reports its failure a second later
};

class LinkFailureTest : public HelpTest, public ::testing::WithParamInterface<LinkFailure> {};

TEST_P(LinkFailureTest, AFailedLinkShowsAnErrorBoxWhileTheClockTicksOn) {
    PressCell(4);  // the clock starts
    Click(kHelpX, kHelpY);
    platform.openAddressResult = !GetParam().refusedAtOnce;
    std::string shownMeanwhile;
    platform::WindowId boxMeanwhile = 0;
    platform.PushMouseDown(Main(), kLinkX, kLinkY);
    if (!GetParam().refusedAtOnce) {
        platform.PushAdvance(1000);
        platform.PushCall(
            [&] { EXPECT_EQ(platform.OpenDialog(), 0) << "the box came before the failure"; });
        platform.Push({platform::EventType::OpenFailed, 0});
        platform.PushAdvance(2000);
    } else {
        platform.PushAdvance(3000);
    }
    platform.PushCall([&] {
        boxMeanwhile = platform.OpenDialog();
        shownMeanwhile = form->DisplayTime->Caption;
    });
    platform.PushPressDialogOk();
    platform.PushMouseUp(Main(), kLinkX, kLinkY);
    app->Run();  // until the script runs dry

    EXPECT_EQ(platform.addresses, std::vector<std::string>{"https://tavra.example.org/"});
    ASSERT_EQ(platform.dialogs.size(), 1u);
    EXPECT_EQ(platform.dialogs[0].caption, "Error");
    EXPECT_TRUE(platform.dialogs[0].errorIcon);
    EXPECT_EQ(platform.dialogs[0].text, "Failed to execute //tavra.example.org/");
    EXPECT_NE(boxMeanwhile, 0) << "the box was open while time passed";
    EXPECT_EQ(shownMeanwhile, "00:03");
    EXPECT_EQ(platform.OpenDialog(), 0);
    EXPECT_TRUE(form->GameActive);
    EXPECT_TRUE(form->Timer1->Enabled);
}

INSTANTIATE_TEST_SUITE_P(Ways, LinkFailureTest,
                         ::testing::Values(LinkFailure{"RefusedAtOnce", true},
                                           LinkFailure{"ReportedLater", false}),
                         [](const ::testing::TestParamInfo<LinkFailure>& p) {
                             return std::string(p.param.name);
                         });

enum class Action { PressAStillTile, SlideATile, ArrowKey, LastMove };

struct SoundCase {
    const char* name;
    Action action;
    std::vector<std::string> sounds;  // with sound on
};

class SoundTest : public GameTest,
                  public ::testing::WithParamInterface<std::tuple<SoundCase, bool>> {
protected:
    void Do(Action a) {
        switch (a) {
            case Action::PressAStillTile: PressCell(0); break;
            case Action::SlideATile: PressCell(10); break;
            case Action::ArrowKey: Key(ui::VK_DOWN); break;
            case Action::LastMove: PressCell(15); break;
        }
    }
};

TEST_P(SoundTest, EffectsPlayTheirWaveOnlyWithSoundOn) {
    const auto& [c, soundOn] = GetParam();
    StartGame(testing_support::kOneMoveFromDone, testing_support::kPairsInOrder);
    if (!soundOn) Click(kSfxX, kSfxY);
    ASSERT_EQ(form->SFX->Checked, soundOn);
    Do(c.action);
    if (!soundOn) {
        EXPECT_TRUE(platform.sounds.empty());
        return;
    }
    EXPECT_EQ(SoundNames(), c.sounds);
    for (const auto& s : platform.sounds) {
        const auto wave = ui::FindResource("WAVE", s.name);
        ASSERT_FALSE(wave.empty()) << s.name;
        EXPECT_TRUE(std::equal(s.wave.begin(), s.wave.end(), wave.begin(), wave.end())) << s.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Actions, SoundTest,
    ::testing::Combine(
        ::testing::Values(SoundCase{"PressAStillTile", Action::PressAStillTile, {"MOVE"}},
                          SoundCase{"SlideATile", Action::SlideATile, {"MOVE"}},
                          SoundCase{"ArrowKey", Action::ArrowKey, {"MOVE", "MOVE"}},
                          SoundCase{"LastMove", Action::LastMove, {"MOVE", "DONE"}}),
        ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<SoundCase, bool>>& p) {
        return std::string(std::get<0>(p.param).name) +
               (std::get<1>(p.param) ? "SoundOn" : "SoundOff");
    });

using SfxTest = HelpTest;

TEST_F(SfxTest, TheCheckBoxSwitchesTheLabelAndLeavesTheArrowsToTheBoard) {
    Click(kSfxX, kSfxY);
    EXPECT_FALSE(form->SFX->Checked);
    EXPECT_EQ(form->Label9->Caption, "SFX     Off");
    Click(kSfxX, kSfxY);
    EXPECT_TRUE(form->SFX->Checked);
    EXPECT_EQ(form->Label9->Caption, "SFX     On");
    // The box now holds the focus; an arrow still moves a tile.
    Key(ui::VK_RIGHT);
    EXPECT_EQ(form->MoveCount, 1);
    EXPECT_TRUE(form->SFX->Checked);
}

// The switch decides only about later sounds: turning it off while a knock plays leaves the
// platform's player alone, so the knock plays out.
TEST_F(SfxTest, SwitchingOffDuringASoundLeavesItPlaying) {
    Key(ui::VK_RIGHT);
    ASSERT_EQ(SoundNames(), (std::vector<std::string>{"MOVE", "MOVE"}));
    Click(kSfxX, kSfxY);
    Wait(50);
    Click(kSfxX, kSfxY);
    EXPECT_EQ(SoundNames(), (std::vector<std::string>{"MOVE", "MOVE"})) << "nothing played over it";
    EXPECT_TRUE(form->SFX->Checked);
}

TEST_F(SfxTest, AnUnknownEffectPlaysTheDefaultSound) {
    form->PlaySfx("NOPE");
    ASSERT_EQ(platform.sounds.size(), 1u);
    EXPECT_EQ(platform.sounds[0].name, "default");
    const auto tone = ui::DefaultSound();
    EXPECT_TRUE(std::equal(platform.sounds[0].wave.begin(), platform.sounds[0].wave.end(),
                           tone.begin(), tone.end()));
    Click(kSfxX, kSfxY);
    form->PlaySfx("NOPE");
    EXPECT_EQ(platform.sounds.size(), 1u);
}

}  // namespace
