// Solver: gives every tile a target cell of its colour, then solves that 15-puzzle in small stages.
#include "solver/solver.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <utility>

namespace solver {
namespace {

constexpr int kSide = 4;
constexpr int kCells = kSide * kSide;

using Cells = std::array<int, kCells>;

constexpr int Row(int cell) { return cell / kSide; }
constexpr int Col(int cell) { return cell % kSide; }
constexpr bool OnBoard(int cell) { return cell >= 0 && cell < kCells; }

int Distance(int a, int b) { return std::abs(Row(a) - Row(b)) + std::abs(Col(a) - Col(b)); }

bool Adjacent(int a, int b) { return OnBoard(a) && OnBoard(b) && Distance(a, b) == 1; }

struct Neighbours {
    std::array<int, 4> cell{};
    int count = 0;
};

constexpr std::array<Neighbours, kCells> MakeNeighbours() {
    std::array<Neighbours, kCells> all{};
    for (int c = 0; c < kCells; ++c) {
        Neighbours& n = all[c];
        if (Row(c) > 0) n.cell[n.count++] = c - kSide;
        if (Col(c) > 0) n.cell[n.count++] = c - 1;
        if (Col(c) < kSide - 1) n.cell[n.count++] = c + 1;
        if (Row(c) < kSide - 1) n.cell[n.count++] = c + kSide;
    }
    return all;
}

constexpr std::array<Neighbours, kCells> kNeighbours = MakeNeighbours();

// Minimum-cost perfect matching by the Hungarian method with potentials. cost is n x n, row-major,
// n <= 16; returns the column matched to each row.
std::array<int, kCells> MinCostMatching(const std::array<int, kCells * kCells>& cost, int n) {
    constexpr int kInf = std::numeric_limits<int>::max() / 4;
    // One-based: index 0 is the search's virtual root.
    std::array<int, kCells + 1> u{}, v{}, owner{}, way{};
    for (int row = 1; row <= n; ++row) {
        owner[0] = row;
        int col0 = 0;
        std::array<int, kCells + 1> minv;
        minv.fill(kInf);
        std::array<bool, kCells + 1> used{};
        do {
            used[col0] = true;
            const int row0 = owner[col0];
            int delta = kInf;
            int col1 = 0;
            for (int col = 1; col <= n; ++col) {
                if (used[col]) continue;
                const int reduced = cost[(row0 - 1) * n + (col - 1)] - u[row0] - v[col];
                if (reduced < minv[col]) {
                    minv[col] = reduced;
                    way[col] = col0;
                }
                if (minv[col] < delta) {
                    delta = minv[col];
                    col1 = col;
                }
            }
            for (int col = 0; col <= n; ++col) {
                if (used[col]) {
                    u[owner[col]] += delta;
                    v[col] -= delta;
                } else {
                    minv[col] -= delta;
                }
            }
            col0 = col1;
        } while (owner[col0] != 0);
        do {
            const int prev = way[col0];
            owner[col0] = owner[prev];
            col0 = prev;
        } while (col0 != 0);
    }
    std::array<int, kCells> match{};
    for (int col = 1; col <= n; ++col) match[owner[col] - 1] = col - 1;
    return match;
}

// target[c] is the cell the tile now in cell c is sent to: a cell of its colour in the pattern,
// chosen per colour so that the tiles travel as little as possible in total.
Cells AssignTargets(const Board& board, const Cells& pattern) {
    Cells target{};
    std::array<bool, kCells> assigned{};
    for (int c = 0; c < kCells; ++c) {
        if (assigned[c]) continue;
        const int colour = board.colour[c];
        Cells from{}, to{};
        int n = 0;
        for (int d = c; d < kCells; ++d) {
            if (board.colour[d] != colour) continue;
            from[n++] = d;
            assigned[d] = true;
        }
        for (int t = 0, k = 0; t < kCells; ++t)
            if (pattern[t] == colour) to[k++] = t;
        std::array<int, kCells * kCells> cost{};
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) cost[i * n + j] = Distance(from[i], to[j]);
        const std::array<int, kCells> match = MinCostMatching(cost, n);
        for (int i = 0; i < n; ++i) target[from[i]] = to[match[i]];
    }
    return target;
}

int PermutationParity(const Cells& target) {
    std::array<bool, kCells> seen{};
    int cycles = 0;
    for (int c = 0; c < kCells; ++c) {
        if (seen[c]) continue;
        ++cycles;
        for (int d = c; !seen[d]; d = target[d]) seen[d] = true;
    }
    return (kCells - cycles) % 2;
}

// Every press is one transposition and moves the blank by one cell, so an assignment can be
// carried out exactly when the permutation's parity equals that of the blank's distance.
bool Reachable(const Cells& target, int blank) {
    return PermutationParity(target) == Distance(blank, target[blank]) % 2;
}

// Makes the assignment reachable by exchanging the targets of two tiles of one colour, the
// cheapest such exchange. Two non-blank tiles of one colour always do; with no such pair only
// an exchange with the blank may, and false says there is none.
bool FixParity(Cells& target, const Board& board) {
    if (Reachable(target, board.blank)) return true;
    int bestCost = std::numeric_limits<int>::max();
    std::pair<int, int> best{-1, -1};
    for (int a = 0; a < kCells; ++a) {
        for (int b = a + 1; b < kCells; ++b) {
            if (board.colour[a] != board.colour[b]) continue;
            std::swap(target[a], target[b]);
            if (Reachable(target, board.blank)) {
                const int cost = Distance(a, target[a]) + Distance(b, target[b]);
                if (cost < bestCost) {
                    bestCost = cost;
                    best = {a, b};
                }
            }
            std::swap(target[a], target[b]);
        }
    }
    if (best.first < 0) return false;
    std::swap(target[best.first], target[best.second]);
    return true;
}

// A 15-puzzle in standard form: label[c] is the home cell of the tile in cell c; the blank's
// home is cell 15. Presses that undo the previous press cancel out as they are made.
class Puzzle {
public:
    Puzzle(const Cells& label, int blank) : label_(label), blank_(blank) {}

    void Press(int cell) {
        if (!presses_.empty() && blankBefore_.back() == cell) {
            presses_.pop_back();
            blankBefore_.pop_back();
        } else {
            presses_.push_back(cell);
            blankBefore_.push_back(blank_);
        }
        std::swap(label_[cell], label_[blank_]);
        blank_ = cell;
    }

    int Find(int label) const {
        return static_cast<int>(std::find(label_.begin(), label_.end(), label) - label_.begin());
    }

    int blank() const { return blank_; }
    std::vector<int> TakePresses() { return std::move(presses_); }

private:
    Cells label_;
    int blank_;
    std::vector<int> presses_;
    std::vector<int> blankBefore_;
};

// One stage brings tiles a and b home (and the blank to blankGoal unless it is negative) with
// the blank kept inside region; cells outside it hold tiles already home. The search runs over
// the positions of the blank and the two tiles alone, since the other tiles are interchangeable
// for this stage: at most 16^3 states, so it is cheap and its answer is the shortest.
struct Stage {
    int a;
    int b;
    std::uint16_t region;  // bit c set: the blank may enter cell c
    int blankGoal;
};

// Top row, second row, then the bottom two rows column by column; the last 2 x 2 is settled by
// parity once two of its tiles and the blank are home.
constexpr std::array<Stage, 7> kStages{{
    {0, 1, 0xFFFF, -1},
    {2, 3, 0xFFFC, -1},
    {4, 5, 0xFFF0, -1},
    {6, 7, 0xFFC0, -1},
    {8, 12, 0xFF00, -1},
    {9, 13, 0xEE00, -1},
    {10, 11, 0xCC00, 15},
}};

bool RunStage(Puzzle& puzzle, const Stage& stage) {
    constexpr int kStates = kCells * kCells * kCells;
    auto encode = [](int blank, int a, int b) { return blank << 8 | a << 4 | b; };
    std::array<std::int16_t, kStates> parent;
    parent.fill(-1);
    std::array<std::uint16_t, kStates> queue;
    int head = 0;
    int tail = 0;
    const int start = encode(puzzle.blank(), puzzle.Find(stage.a), puzzle.Find(stage.b));
    parent[start] = static_cast<std::int16_t>(start);
    queue[tail++] = static_cast<std::uint16_t>(start);
    while (head < tail) {
        const int state = queue[head++];
        const int blank = state >> 8;
        const int a = state >> 4 & 15;
        const int b = state & 15;
        if (a == stage.a && b == stage.b && (stage.blankGoal < 0 || blank == stage.blankGoal)) {
            std::vector<int> presses;
            for (int s = state; s != start; s = parent[s]) presses.push_back(s >> 8);
            for (auto it = presses.rbegin(); it != presses.rend(); ++it) puzzle.Press(*it);
            return true;
        }
        const Neighbours& around = kNeighbours[blank];
        for (int i = 0; i < around.count; ++i) {
            const int next = around.cell[i];
            if ((stage.region >> next & 1) == 0) continue;
            const int following = encode(next, a == next ? blank : a, b == next ? blank : b);
            if (parent[following] >= 0) continue;
            parent[following] = static_cast<std::int16_t>(state);
            queue[tail++] = static_cast<std::uint16_t>(following);
        }
    }
    return false;
}

}  // namespace

std::optional<std::vector<int>> SolvePresses(const Board& board,
                                             const std::array<int, 16>& pattern) {
    if (!OnBoard(board.blank)) return std::nullopt;
    Cells have = board.colour;
    Cells want = pattern;
    std::sort(have.begin(), have.end());
    std::sort(want.begin(), want.end());
    if (have != want) return std::nullopt;
    if (Matches(board, pattern)) return std::vector<int>{};

    Cells target = AssignTargets(board, pattern);
    if (!FixParity(target, board)) return std::nullopt;

    // The stages leave the blank in cell 15, but its target may be elsewhere. Take the goal,
    // slide its blank to cell 15 along a fixed path, solve for that goal instead, then slide
    // the blank back along the path.
    std::vector<int> path{target[board.blank]};
    while (Col(path.back()) < kSide - 1) path.push_back(path.back() + 1);
    while (Row(path.back()) < kSide - 1) path.push_back(path.back() + kSide);
    Cells goal{};  // tile labels by cell; a tile's label is its target cell
    for (int c = 0; c < kCells; ++c) goal[c] = c;
    for (std::size_t i = 1; i < path.size(); ++i) std::swap(goal[path[i - 1]], goal[path[i]]);
    Cells home{};  // home cell in the slid goal, by label
    for (int c = 0; c < kCells; ++c) home[goal[c]] = c;

    Cells label{};
    for (int c = 0; c < kCells; ++c) label[c] = home[target[c]];
    Puzzle puzzle(label, board.blank);
    for (const Stage& stage : kStages)
        if (!RunStage(puzzle, stage)) return std::nullopt;  // unreachable once parity is fixed
    for (std::size_t i = path.size() - 1; i-- > 0;) puzzle.Press(path[i]);
    // The game ends at the first press that makes the colours match, which may come before
    // the tiles reach their chosen cells: stop there.
    std::vector<int> presses = puzzle.TakePresses();
    Board walk = board;
    for (std::size_t i = 0; i < presses.size(); ++i) {
        ApplyPress(walk, presses[i]);
        if (Matches(walk, pattern)) {
            presses.resize(i + 1);
            break;
        }
    }
    return presses;
}

bool ApplyPress(Board& board, int cell) {
    if (!Adjacent(cell, board.blank)) return false;
    std::swap(board.colour[cell], board.colour[board.blank]);
    board.blank = cell;
    return true;
}

bool Matches(const Board& board, const std::array<int, 16>& pattern) {
    return board.colour == pattern;
}

}  // namespace solver
