// Tests of the solver: press legality, matching, and solving every kind of board.
#include "solver/solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

using Pattern = std::array<int, 16>;

struct Game {
    solver::Board board;
    Pattern pattern{};
};

// Generous: a solution this long means the stages are going wrong.
constexpr std::size_t kMaxPresses = 400;

int Pick(std::mt19937& rng, int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(rng);
}

Pattern RandomPattern(std::mt19937& rng, int colours) {
    Pattern pattern{};
    for (int& c : pattern) c = Pick(rng, 0, colours - 1);
    return pattern;
}

// The blank goes on a random tile of pattern[15]'s colour, as in the game.
void PlaceBlank(Game& game, std::mt19937& rng) {
    std::vector<int> cells;
    for (int c = 0; c < 16; ++c)
        if (game.board.colour[c] == game.pattern[15]) cells.push_back(c);
    game.board.blank =
        cells[static_cast<std::size_t>(Pick(rng, 0, static_cast<int>(cells.size()) - 1))];
}

Game Shuffled(Pattern pattern, std::mt19937& rng) {
    Game game{{pattern, 15}, pattern};
    std::shuffle(game.board.colour.begin(), game.board.colour.end(), rng);
    PlaceBlank(game, rng);
    return game;
}

Game SixColours(std::mt19937& rng) { return Shuffled(RandomPattern(rng, 6), rng); }

Game TwoColours(std::mt19937& rng) { return Shuffled(RandomPattern(rng, 2), rng); }

// Scrambled by legal presses, then two tiles of different colours exchanged: told apart by
// identity, the tiles are in an arrangement that no presses reach.
Game OddArrangement(std::mt19937& rng) {
    Game game;
    do game.pattern = RandomPattern(rng, 6);
    while (std::count(game.pattern.begin(), game.pattern.begin() + 15, game.pattern[0]) == 15);
    game.board = {game.pattern, 15};
    for (int i = 0; i < 200; ++i) solver::ApplyPress(game.board, Pick(rng, 0, 15));
    int a = 0;
    int b = 0;
    do {
        a = Pick(rng, 0, 15);
        b = Pick(rng, 0, 15);
    } while (a == game.board.blank || b == game.board.blank ||
             game.board.colour[a] == game.board.colour[b]);
    std::swap(game.board.colour[a], game.board.colour[b]);
    return game;
}

// Fifteen distinct colours and one pair, the blank's colour not in the pair: one way to fix parity.
Game OnePairShared(std::mt19937& rng) {
    Pattern pattern{};
    std::iota(pattern.begin(), pattern.end(), 0);
    pattern[15] = Pick(rng, 0, 14);
    std::shuffle(pattern.begin(), pattern.end(), rng);
    if (std::count(pattern.begin(), pattern.end(), pattern[15]) > 1) {
        const auto single = std::find_if(pattern.begin(), pattern.end(), [&](int c) {
            return std::count(pattern.begin(), pattern.end(), c) == 1;
        });
        std::iter_swap(single, pattern.begin() + 15);
    }
    return Shuffled(pattern, rng);
}

// Applies the presses, each of which must be legal, and expects the pattern matched.
void ExpectSolves(const Game& game, const std::vector<int>& presses) {
    solver::Board board = game.board;
    for (std::size_t i = 0; i < presses.size(); ++i) {
        // The game ends at the first match, so no press before the last may reach one.
        ASSERT_FALSE(solver::Matches(board, game.pattern)) << "matched before press " << i;
        ASSERT_TRUE(solver::ApplyPress(board, presses[i]))
            << "press " << i << " on cell " << presses[i];
    }
    EXPECT_TRUE(solver::Matches(board, game.pattern));
    EXPECT_LE(presses.size(), kMaxPresses);
}

TEST(SolvePresses, SolvesEveryKindOfBoard) {
    struct Kind {
        const char* name;
        std::function<Game(std::mt19937&)> make;
        int count;
    };
    const Kind kinds[] = {
        {"six colours", SixColours, 3000},
        {"two colours", TwoColours, 500},
        {"odd arrangement", OddArrangement, 1000},
        {"one pair shared", OnePairShared, 1000},
    };
    std::mt19937 rng(7);
    for (const Kind& kind : kinds) {
        for (int i = 0; i < kind.count; ++i) {
            SCOPED_TRACE(std::string(kind.name) + " #" + std::to_string(i));
            const Game game = kind.make(rng);
            const auto presses = solver::SolvePresses(game.board, game.pattern);
            ASSERT_TRUE(presses.has_value());
            ExpectSolves(game, *presses);
            if (HasFatalFailure()) return;
        }
    }
}

TEST(SolvePresses, MatchingBoardNeedsNoPresses) {
    std::mt19937 rng(11);
    for (int colours : {1, 2, 6}) {
        for (int i = 0; i < 50; ++i) {
            Game game{{}, RandomPattern(rng, colours)};
            game.board.colour = game.pattern;
            PlaceBlank(game, rng);
            const auto presses = solver::SolvePresses(game.board, game.pattern);
            ASSERT_TRUE(presses.has_value());
            EXPECT_TRUE(presses->empty()) << colours << " colours, blank " << game.board.blank;
        }
    }
}

TEST(SolvePresses, RejectsBoardsItCannotMatch) {
    const Pattern pattern{0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3};
    struct Case {
        const char* name;
        int cell;  // recoloured, or -1
        int colour;
        int blank;
    };
    const Case cases[] = {
        {"one tile recoloured", 4, 5, 15},   {"blank recoloured", 15, 0, 15},
        {"colour not in pattern", 0, 9, 15}, {"blank below board", -1, 0, -1},
        {"blank past board", -1, 0, 16},
    };
    for (const Case& c : cases) {
        solver::Board board{pattern, c.blank};
        if (c.cell >= 0) board.colour[c.cell] = c.colour;
        EXPECT_FALSE(solver::SolvePresses(board, pattern).has_value()) << c.name;
    }
}

// Colours 0..14 with cell 15 repeating the colour of pair: only the blank can trade targets, which
// fixes parity only between cells of one chessboard colour. Tiles 0 and 1 are exchanged.
TEST(SolvePresses, SolvesOrRejectsWhenOnlyTheBlankSharesItsColour) {
    struct Case {
        int pair;
        bool solvable;
    };
    const Case cases[] = {{13, true}, {10, true}, {0, true}, {14, false}, {11, false}, {3, false}};
    for (const Case& c : cases) {
        Pattern pattern{};
        std::iota(pattern.begin(), pattern.end(), 0);
        pattern[15] = c.pair;
        Game game{{pattern, 15}, pattern};
        std::swap(game.board.colour[0], game.board.colour[1]);
        const auto presses = solver::SolvePresses(game.board, game.pattern);
        ASSERT_EQ(presses.has_value(), c.solvable) << "pair " << c.pair;
        if (presses) ExpectSolves(game, *presses);
    }
}

TEST(ApplyPress, MovesOnlyNeighboursOfTheBlank) {
    struct Case {
        int blank;
        int cell;
        bool legal;
    };
    const Case cases[] = {
        {5, 1, true},  {5, 4, true},   {5, 6, true},    {5, 9, true},
        {0, 1, true},  {15, 11, true}, {5, 0, false},   {5, 10, false},
        {5, 7, false}, {5, 13, false}, {5, 5, false},   {3, 4, false},
        {4, 3, false}, {0, -1, false}, {15, 16, false}, {12, 16, false},
    };
    Pattern colours{};
    std::iota(colours.begin(), colours.end(), 0);
    for (const Case& c : cases) {
        solver::Board board{colours, c.blank};
        EXPECT_EQ(solver::ApplyPress(board, c.cell), c.legal) << c.blank << " -> " << c.cell;
        solver::Board expected{colours, c.blank};
        if (c.legal) {
            std::swap(expected.colour[c.cell], expected.colour[c.blank]);
            expected.blank = c.cell;
        }
        EXPECT_EQ(board.colour, expected.colour) << c.blank << " -> " << c.cell;
        EXPECT_EQ(board.blank, expected.blank) << c.blank << " -> " << c.cell;
    }
}

TEST(Matches, ComparesEveryCellIncludingTheBlanks) {
    const Pattern pattern{0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3};
    solver::Board board{pattern, 7};
    EXPECT_TRUE(solver::Matches(board, pattern));
    board.colour[7] = 0;  // the blank's cell
    EXPECT_FALSE(solver::Matches(board, pattern));
}

}  // namespace
