// Repainting only what changed: the window shows what a whole repaint would, after every kind
// of change, while a move repaints and presents just its two tiles and the counter.
#include <functional>
#include <string>
#include <vector>

#include "support/game_fixture.h"

namespace {

using test_support::kMixed;

class RepaintTest : public test_support::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        StartGame(kMixed, test_support::BlankInto(5));
    }
    // What a whole repaint of the form looks like now.
    std::vector<std::uint32_t> WholeRepaint() const {
        ui::Bitmap32 full;
        form->PaintTo(full);
        return {full.Data(), full.Data() + full.Width() * full.Height()};
    }
    const std::vector<std::uint32_t>& Shown() const { return platform.FindWindow(Main())->frame; }
    void MoveMouse(int x, int y) {
        platform::Event move;
        move.type = platform::EventType::MouseMove;
        move.window = Main();
        move.x = x;
        move.y = y;
        platform.Push(move);
        app->ProcessMessages();
    }
    void ClickOn(const ui::TControl* c) {
        const ui::TRect r = c->FormBounds();
        Click((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    void HoverOn(const ui::TControl* c) {
        const ui::TRect r = c->FormBounds();
        MoveMouse((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
};

TEST_F(RepaintTest, TheWindowShowsWhatAWholeRepaintWouldAfterEveryChange) {
    // Each step changes something different: tiles moving, counters, hover looks, the check
    // box and its caption, a panel appearing over the board and going again.
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"press left of the blank", [&] { PressCell(4); }},
        {"press below the blank", [&] { PressCell(8); }},
        {"arrow key", [&] { Key(ui::VK_LEFT); }},
        {"a clock tick", [&] { Wait(1000); }},
        {"pointer over Close", [&] { HoverOn(form->SpeedButton1); }},
        {"pointer over the board", [&] { MoveMouse(70, 70); }},
        {"sound switched off", [&] { ClickOn(form->SFX); }},
        {"help panel opened", [&] { ClickOn(form->SpeedButton2); }},
        {"pointer over the help's OK", [&] { HoverOn(form->SpeedButton3); }},
        {"help panel closed", [&] { ClickOn(form->SpeedButton3); }},
        {"press after the help",
         [&] { PressCell(BlankCell() % 4 > 0 ? BlankCell() - 1 : BlankCell() + 1); }},
    };
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        const int presents = platform.FindWindow(Main())->presents;
        step();
        EXPECT_GT(platform.FindWindow(Main())->presents, presents) << "nothing was presented";
        ASSERT_TRUE(Shown() == WholeRepaint()) << "the window shows stale pixels";
    }
}

TEST_F(RepaintTest, AMoveRepaintsItsTwoTilesAndTheCounterOnly) {
    PressCell(4);  // the first move also starts the clock; the second is a plain move
    const int before = platform.FindWindow(Main())->presents;
    platform::Event press;
    press.type = platform::EventType::MouseDown;
    press.window = Main();
    press.x = test_support::CellLeft(5) + 70;
    press.y = test_support::CellTop(5) + 70;
    form->HandleEvent(press);
    const std::vector<ui::TRect> presented = form->DirtyRects();
    app->ProcessMessages();

    // The tile went from cell 5 back to cell 4: one part for both cells, one for the counter.
    const ui::TRect cells =
        ui::Bounds(test_support::CellLeft(4), test_support::CellTop(4), 280, 140);
    const ui::TRect counter = form->Panel2->FormBounds();
    ASSERT_EQ(presented.size(), 2u);
    EXPECT_EQ(presented[0], cells);
    EXPECT_EQ(presented[1], counter);
    EXPECT_EQ(platform.FindWindow(Main())->presents, before + 2);
    const platform::Rect last = platform.FindWindow(Main())->lastChanged;
    EXPECT_EQ(ui::Bounds(last.x, last.y, last.width, last.height), counter);
}

}  // namespace
