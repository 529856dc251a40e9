// The help panel and its web link, and the sound effects with their switch.
#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "blocker/home_page.h"
#include "support/game_fixture.h"
#include "ui/sound.h"

namespace {

using namespace designed;
using test_support::GameTest;
using test_support::MiddleOf;

// The exact caption expected on Label6, with its CRLF pairs.
constexpr const char* kHelp =
    "Rearrange the larger tiles to match the pattern of the smaller tiles on the right. All "
    "patterns can be completed, it just might take a little time.\r\n\r\nEnjoy!";

class HelpTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // Every help test starts a mixed game with the blank moved into cell 5.
        StartGame(test_support::kMixed, test_support::BlankInto(5));
    }
};

TEST_F(HelpTest, TheHelpButtonShowsThePanelWithTheHelpText) {
    // The caption stays empty until the help button is first pressed.
    EXPECT_EQ(form->Label6->Caption, "");
    ClickOn(form->SpeedButton2);  // "?"
    EXPECT_TRUE(form->Panel1->Visible);
    EXPECT_EQ(form->Label6->Caption, kHelp);
    EXPECT_TRUE(platform.sounds.empty());
}

struct PanelPress {
    const char* name;
    int x, y;  // in the form's client area
    bool staysOpen;
};

class HelpPanelTest : public HelpTest, public ::testing::WithParamInterface<PanelPress> {};

TEST_P(HelpPanelTest, OnlyOkAndTheFreeAreaCloseThePanel) {
    const PanelPress& p = GetParam();
    ClickOn(form->SpeedButton2);  // "?"
    ASSERT_TRUE(form->Panel1->Visible);
    // The text and the help button leave the panel open, while OK and the free area close it.
    Click(p.x, p.y);
    EXPECT_EQ(form->Panel1->Visible, p.staysOpen);
    EXPECT_EQ(form->Label6->Caption, kHelp);
    // The tiles beneath the panel take no press.
    EXPECT_EQ(form->MoveCount, 0);
    EXPECT_TRUE(platform.sounds.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Presses, HelpPanelTest,
    ::testing::Values(PanelPress{"OnTheHelpText", kHelpText.On(kHelpPanel).CentreX(),
                                 kHelpText.On(kHelpPanel).CentreY(), true},
                      // Left of the text, halfway down the panel.
                      PanelPress{"OnTheFreeArea", kHelpPanel.left + kHelpText.left / 3,
                                 kHelpPanel.CentreY(), false},
                      PanelPress{"OnOk", kHelpOk.On(kHelpPanel).CentreX(),
                                 kHelpOk.On(kHelpPanel).CentreY(), false},
                      PanelPress{"OnTheHelpButtonAgain", kHelpButton.CentreX(),
                                 kHelpButton.CentreY(), true}),
    [](const ::testing::TestParamInfo<PanelPress>& p) { return std::string(p.param.name); });

// The build's link without a home page: the help page shipped with the game, wherever the
// platform keeps it; the caption names what it opens.
class ShippedHelpTest : public HelpTest {
protected:
    void SetUp() override {
        // HomePage set at build time replaces the shipped page, so the address and caption checks
        // below would not hold.
        if (*HomePage != '\0') GTEST_SKIP() << "this build links to its home page, " << HomePage;
        HelpTest::SetUp();
    }
};

TEST_F(ShippedHelpTest, TheLinkOpensTheShippedHelpPage) {
    EXPECT_EQ(form->Label7->Caption, "Visit the Tavra help page");
    ClickOn(form->SpeedButton2);  // "?"
    ClickOn(form->Label7);
    EXPECT_EQ(platform.addresses, std::vector<std::string>{"file:///opt/tavra/help.html"});
    // The open succeeds, so there is no box, and the panel stays open.
    EXPECT_TRUE(platform.dialogs.empty());
    EXPECT_TRUE(form->Panel1->Visible);
}

// The failure message names the text after the address's last colon or backslash, whatever the
// form of the address the platform gives for the page.
struct AddressForm {
    const char* name;
    const char* shippedFiles;  // where the platform says the shipped files are
    const char* opened;
    const char* message;
};

class FailureTextTest : public ShippedHelpTest,
                        public ::testing::WithParamInterface<AddressForm> {};

TEST_P(FailureTextTest, NamesThePartAfterTheLastColonOrBackslash) {
    const AddressForm& f = GetParam();
    platform.shippedFiles = f.shippedFiles;
    platform.openAddressResult = false;
    ClickOn(form->SpeedButton2);  // "?"
    ClickOn(form->Label7);
    EXPECT_EQ(platform.addresses, std::vector<std::string>{f.opened});
    ASSERT_EQ(platform.dialogs.size(), 1u);
    EXPECT_EQ(platform.dialogs[0].text, std::string("Failed to execute ") + f.message);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, FailureTextTest,
    ::testing::Values(
        AddressForm{"LinuxFileAddress", "file:///usr/share/tavra/",
                    "file:///usr/share/tavra/help.html", "///usr/share/tavra/help.html"},
        AddressForm{"EscapedFileAddress", "file:///home/zo%C3%AB/My%20Games/",
                    "file:///home/zo%C3%AB/My%20Games/help.html",
                    "///home/zo%C3%AB/My%20Games/help.html"},
        AddressForm{"WindowsFolder", "C:\\Users\\Zo\xC3\xAB\\AppData\\Local\\Programs\\Tavra\\",
                    "C:\\Users\\Zo\xC3\xAB\\AppData\\Local\\Programs\\Tavra\\help.html",
                    "help.html"},
        AddressForm{"WebAddress", "https://tavra.example.org/",
                    "https://tavra.example.org/help.html", "//tavra.example.org/help.html"},
        AddressForm{"PageRelativeName", "", "help.html", "help.html"},
        AddressForm{"WebAddressWithAPort", "http://localhost:8080/",
                    "http://localhost:8080/help.html", "8080/help.html"}),
    [](const ::testing::TestParamInfo<AddressForm>& p) { return std::string(p.param.name); });

struct LinkFailure {
    const char* name;
    bool refusedAtOnce;  // else the opener starts and reports its failure a second later
};

class LinkFailureTest : public ShippedHelpTest,
                        public ::testing::WithParamInterface<LinkFailure> {};

TEST_P(LinkFailureTest, AFailedLinkShowsAnErrorBoxWhileTheClockTicksOn) {
    PressCell(4);                 // the clock starts
    ClickOn(form->SpeedButton2);  // "?"
    // In the later case the open itself succeeds and the failure arrives as an OpenFailed event.
    platform.openAddressResult = !GetParam().refusedAtOnce;
    std::string shownMeanwhile;
    platform::WindowId boxMeanwhile = 0;
    const auto [linkX, linkY] = MiddleOf(form->Label7);
    // Both scripts let three seconds pass before the box is inspected: either 1000 ms, a check
    // that no box is open yet, OpenFailed and 2000 ms, or 3000 ms at once.
    platform.PushMouseDown(Main(), linkX, linkY);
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
    platform.PushMouseUp(Main(), linkX, linkY);
    // Run returns once every scripted event has been handled.
    app->Run();  // until the script runs dry

    EXPECT_EQ(platform.addresses, std::vector<std::string>{"file:///opt/tavra/help.html"});
    ASSERT_EQ(platform.dialogs.size(), 1u);
    EXPECT_EQ(platform.dialogs[0].caption, "Error");
    EXPECT_TRUE(platform.dialogs[0].errorIcon);
    EXPECT_EQ(platform.dialogs[0].text, "Failed to execute ///opt/tavra/help.html");
    EXPECT_NE(boxMeanwhile, 0) << "the box was open while time passed";
    // The clock kept ticking while the box was open: three seconds after the first move shows
    // 00:03.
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
    // With the blank in cell 14, cell 0 cannot move, cell 10 slides, and cell 15 makes the last
    // move.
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
    StartGame(test_support::kOneMoveFromDone, test_support::kPairsInOrder);
    // Sound starts switched on, so one click turns it off.
    if (!soundOn) ClickOn(form->SFX);
    ASSERT_EQ(form->SFX->Checked, soundOn);
    Do(c.action);
    if (!soundOn) {
        EXPECT_TRUE(platform.sounds.empty());
        return;
    }
    EXPECT_EQ(SoundNames(), c.sounds);
    for (const auto& s : platform.sounds) {
        // Each sound played must be, byte for byte, the WAVE resource of its name.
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
        // Combine gives eight cases, named for example "LastMoveSoundOff".
        return std::string(std::get<0>(p.param).name) +
               (std::get<1>(p.param) ? "SoundOn" : "SoundOff");
    });

using SfxTest = HelpTest;

TEST_F(SfxTest, TheCheckBoxSwitchesTheLabelAndLeavesTheArrowsToTheBoard) {
    ClickOn(form->SFX);
    EXPECT_FALSE(form->SFX->Checked);
    EXPECT_EQ(form->Label9->Caption, "SFX     Off");
    ClickOn(form->SFX);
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
    // One arrow press plays two MOVE sounds, as the assert shows.
    Key(ui::VK_RIGHT);
    ASSERT_EQ(SoundNames(), (std::vector<std::string>{"MOVE", "MOVE"}));
    ClickOn(form->SFX);
    Wait(50);
    ClickOn(form->SFX);
    // Switching off and on again 50 ms later starts no new sound.
    EXPECT_EQ(SoundNames(), (std::vector<std::string>{"MOVE", "MOVE"})) << "nothing played over it";
    EXPECT_TRUE(form->SFX->Checked);
}

TEST_F(SfxTest, AnUnknownEffectPlaysTheDefaultSound) {
    // An unknown name plays "default" with the data of DefaultSound().
    form->PlaySfx("NOPE");
    ASSERT_EQ(platform.sounds.size(), 1u);
    EXPECT_EQ(platform.sounds[0].name, "default");
    const auto tone = ui::DefaultSound();
    EXPECT_TRUE(std::equal(platform.sounds[0].wave.begin(), platform.sounds[0].wave.end(),
                           tone.begin(), tone.end()));
    ClickOn(form->SFX);
    form->PlaySfx("NOPE");
    // With sound switched off, even the default sound is not played.
    EXPECT_EQ(platform.sounds.size(), 1u);
}

}  // namespace
