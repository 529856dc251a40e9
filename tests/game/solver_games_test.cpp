// A thousand games played to the end by mouse and arrow keys along the solver's presses.
#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "solver/solver.h"
#include "support/form_position.h"
#include "support/game_fixture.h"
#include "support/solving.h"

namespace {

using SolverGamesTest = test_support::GameTest;

// The arrow that moves the tile in `cell` into the blank's cell: the tile on the far side.
int ArrowFor(int cell, int blank) {
    if (cell == blank - 1) return ui::VK_RIGHT;
    if (cell == blank + 1) return ui::VK_LEFT;
    if (cell == blank - 4) return ui::VK_DOWN;
    return ui::VK_UP;
}

TEST_F(SolverGamesTest, AThousandGamesEndSolvedAndIdleAndEachNewGameGoesOn) {
    UseRandom(std::make_unique<test_support::SeriesRandom>(20240601));
    Start();
    for (int game = 0; game < 1000; ++game) {
        SCOPED_TRACE("game " + std::to_string(game));
        ASSERT_TRUE(form->GameActive);
        const test_support::FormPosition at = test_support::PositionOf(*form);
        const auto presses = test_support::PressesToFirstMatch(at.board, at.pattern);
        ASSERT_TRUE(presses.has_value());
        const std::size_t moves = presses->size();

        const std::size_t dialogsBefore = platform.dialogs.size();
        for (std::size_t k = 0; k < moves; ++k) {
            const int cell = (*presses)[k];
            const bool last = k + 1 == moves;
            platform.sounds.clear();
            // Mouse and keys take turns, changing order from game to game.
            if ((k + static_cast<std::size_t>(game)) % 2 == 0) {
                form->Image1MouseDown(TileAt(cell), ui::TMouseButton::Left, 0, 10, 10);
                const std::vector<std::string> knock{"MOVE"}, ending{"MOVE", "DONE"};
                EXPECT_EQ(SoundNames(), last ? ending : knock);
            } else {
                int key = ArrowFor(cell, BlankCell());
                form->FormKeyDown(form, key, 0);
                // The key presses the blank too, which knocks again, unless the move ended the
                // game and left it idle.
                EXPECT_EQ(SoundNames(), (std::vector<std::string>{"MOVE", last ? "DONE" : "MOVE"}));
            }
        }
        if (moves == 0) {  // already matching: a press that moves nothing completes it
            platform.sounds.clear();
            form->Image1MouseDown(form->PatternTiles[0], ui::TMouseButton::Left, 0, 10, 10);
            EXPECT_EQ(SoundNames(), (std::vector<std::string>{"MOVE", "DONE"}));
        }

        ASSERT_FALSE(form->GameActive);
        EXPECT_EQ(form->MoveCount, static_cast<int>(moves));
        EXPECT_TRUE(form->NewGameBtn->Enabled);
        EXPECT_FALSE(form->Timer1->Enabled);
        for (const ui::TImage* tile : form->BoardTiles) EXPECT_TRUE(tile->Visible);
        ASSERT_EQ(platform.dialogs.size(), dialogsBefore + 1);
        EXPECT_EQ(platform.dialogs.back().text, "Tavra completed in 00:00 mins and " +
                                                    std::to_string(moves) + " moves. Well Done!");

        form->NewGameBtn->Click();
        std::array<bool, 16> taken{};
        for (const ui::TImage* tile : form->BoardTiles)
            taken[static_cast<std::size_t>(TForm1::BoardCell(tile))] = true;
        EXPECT_EQ(std::count(taken.begin(), taken.end(), true), 16) << "two tiles share a cell";
        EXPECT_FALSE(form->BoardTiles[15]->Visible);
        EXPECT_FALSE(form->NewGameBtn->Enabled);
        EXPECT_EQ(form->Panel2->Caption, "0");
    }
}

}  // namespace
