// Solver benchmark: solves random games and prints games per second and press counts.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <vector>

#include "solver/solver.h"

namespace {

// A board to solve together with the sixteen colours it must end up showing, indexed by cell as in
// `board.colour`.
struct Game {
    solver::Board board;
    std::array<int, 16> pattern{};
};

// Six colours at random, the tiles shuffled, the blank on a tile of pattern[15]'s colour.
Game RandomGame(std::mt19937& rng) {
    Game game;
    std::uniform_int_distribution<int> colour(0, 5);
    // Each of the sixteen pattern cells draws its colour on its own, so a colour may appear many
    // times or not at all.
    for (int& c : game.pattern) c = colour(rng);
    game.board.colour = game.pattern;
    // The board is a shuffled copy of the pattern, so it always holds exactly the pattern's
    // colours in the same counts.
    std::shuffle(game.board.colour.begin(), game.board.colour.end(), rng);
    std::vector<int> blanks;
    // Since the board is a permutation of the pattern, at least one cell holds pattern[15]'s
    // colour, so `blanks` is never empty and `blanks.size() - 1` cannot wrap.
    for (int c = 0; c < 16; ++c)
        if (game.board.colour[c] == game.pattern[15]) blanks.push_back(c);
    game.board.blank =
        blanks[std::uniform_int_distribution<std::size_t>(0, blanks.size() - 1)(rng)];
    return game;
}

}  // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for a non-numeric argument, which the check below rejects along with negatives.
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    if (count <= 0) {
        std::fprintf(stderr, "usage: solver_bench [games]\n");
        return 2;
    }
    // A fixed seed makes every run solve the same games, so timings from two runs compare like
    // with like.
    std::mt19937 rng(20260101);
    std::vector<Game> games;
    games.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) games.push_back(RandomGame(rng));

    // Timed apart from the checking below so that only the solver is measured.
    std::vector<std::optional<std::vector<int>>> answers(games.size());
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < games.size(); ++i)
        answers[i] = solver::SolvePresses(games[i].board, games[i].pattern);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

    int solved = 0;
    std::size_t total = 0;
    std::size_t most = 0;
    // Each answer is replayed on a copy of its board; it counts as solved only if every press is
    // legal and the final board matches the pattern, and a game with no answer is skipped.
    for (std::size_t i = 0; i < games.size(); ++i) {
        if (!answers[i]) continue;
        solver::Board board = games[i].board;
        bool legal = true;
        // Once a press fails, the && stops later presses from being applied.
        for (int cell : *answers[i]) legal = legal && solver::ApplyPress(board, cell);
        if (!legal || !solver::Matches(board, games[i].pattern)) continue;
        ++solved;
        total += answers[i]->size();
        most = std::max(most, answers[i]->size());
    }
    std::printf("games          %d\n", count);
    std::printf("solved         %d\n", solved);
    // Both rates divide by all games, not solved ones, since every solver call was inside the
    // timed loop.
    std::printf("games/s        %.0f\n", count / elapsed.count());
    std::printf("us/game        %.2f\n", elapsed.count() * 1e6 / count);
    std::printf("mean presses   %.1f\n", solved > 0 ? static_cast<double>(total) / solved : 0.0);
    std::printf("max presses    %zu\n", most);
    // Exits with 1 if any game went unanswered or its answer failed the replay.
    return solved == count ? 0 : 1;
}
