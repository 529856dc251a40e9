// The real game's help panel and web link in its own Xvfb, with a stand-in opener as the only
// program on PATH.
#include "e2e_support.h"
#include "opened_page.h"

namespace e2e {
namespace {

class Help : public SharedGame<GameOptions{.onlyOpenerOnPath = true}> {
protected:
    // The share of the help panel's place showing its colour.
    double PanelShare(const Image& screen) {
        // Example: if a quarter of the rectangle is panel blue, the share is 0.25, which counts as
        // neither shown nor hidden.
        return static_cast<double>(h().Count(screen, kHelpPanel, kPanelBlue)) /
               (kHelpPanel.w * kHelpPanel.h);
    }
    bool PanelShown() { return PanelShare(h().Capture()) > 0.5; }
    bool PanelHidden() { return PanelShare(h().Capture()) < 0.01; }
    void OpenPanel() {
        if (!PanelShown()) h().Click(kHelpButton);
        ASSERT_TRUE(Eventually([&] { return PanelShown(); })) << "the help panel did not open";
    }
    void PressLink() { h().Click({{kHelpLink.x + 40, kHelpLink.cy()}}); }
};

TEST_F(Help, PanelOpensAndClosesByOkOrByAPressOnIt) {
    struct Way {
        const char* name;
        Rect press;
    };
    // Taken before any opening; the closed panel must restore this picture pixel for pixel.
    const Image closed = h().Capture();
    ASSERT_LT(PanelShare(closed), 0.01) << "the panel shows before it is asked for";
    for (const Way way :
         {Way{"OK", kHelpOk},
          Way{"a press on the panel", {kHelpPanel.x + 10, kHelpPanel.y + 280, 20, 20}}}) {
        SCOPED_TRACE(way.name);
        OpenPanel();
        h().Click(way.press);
        ASSERT_TRUE(Eventually([&] { return PanelHidden(); })) << "the panel stays";
        EXPECT_TRUE(h().Pixels(h().Capture(), kHelpPanel) == h().Pixels(closed, kHelpPanel))
            << "the panel left traces";
    }
}

TEST_F(Help, TheLinkHandsTheShippedHelpPageToTheOpener) {
    h().InstallOpener(0);
    // The old record is removed so the wait below sees only what this press wrote.
    fs::remove(h().openerLog);
    OpenPanel();
    PressLink();
    ASSERT_TRUE(Eventually([&] {
        const std::string log = ReadFile(h().openerLog);
        // The record is the argument count on one line, then the argument, so two newlines mean
        // the opener has finished writing.
        return std::count(log.begin(), log.end(), '\n') >= 2;
    })) << "the opener was not run";
    const std::string log = ReadFile(h().openerLog);
    ASSERT_EQ(log.substr(0, 2), "1\n") << "one argument: " << log;
    // Drops the leading count line and the final newline: for "1\nabc\n", six characters, this
    // takes three from index 2, which is "abc".
    EXPECT_TRUE(NamesTheHelpPage(log.substr(2, log.size() - 3)));
    EXPECT_EQ(log.back(), '\n');
    // OK is handled only after the link's handler has returned, so an Error box would be up by
    // then.
    h().Click(kHelpOk);
    ASSERT_TRUE(Eventually([&] { return PanelHidden(); }));
    EXPECT_TRUE(h().Windows("Error").empty()) << "an opener that succeeded brought up an error";
}

TEST_F(Help, AnOpenerThatFailsOrIsMissingBringsUpTheErrorBox) {
    struct Case {
        const char* name;
        bool present;  // on PATH, exiting 1; otherwise absent
    };
    for (const Case c : {Case{"opener exits 1", true}, Case{"no opener on PATH", false}}) {
        SCOPED_TRACE(c.name);
        fs::remove(h().openerLog);
        if (c.present) {
            h().InstallOpener(1);
        } else {
            h().RemoveOpener();
        }
        OpenPanel();
        PressLink();
        std::vector<Window> boxes;
        ASSERT_TRUE(Eventually([&] { return !(boxes = h().Windows("Error")).empty(); }))
            << "no Error box";
        EXPECT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(h().MainWindowShown());
        EXPECT_EQ(fs::exists(h().openerLog), c.present);
        h().Key(boxes.front().id, "Return");
        ASSERT_TRUE(Eventually([&] { return h().Windows("Error").empty(); }))
            << "Return did not close the box";
        ASSERT_TRUE(h().Running());
    }
    // Later tests sharing this game expect an opener that succeeds.
    h().InstallOpener(0);
}

}  // namespace
}  // namespace e2e
