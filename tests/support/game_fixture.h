// A running main window on the headless backend, for behaviour tests of the game.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "assets/assets.h"
#include "blocker/blocker.h"
#include "platform/headless/headless_platform.h"
#include "support/controls.h"
#include "support/property_printer.h"
#include "ui/resources.h"
#include "ui/sysutils.h"

namespace test_support {

// Draws taken from a script; once it runs dry, further draws are recorded as a failure.
class ScriptedRandom : public ui::RandomSource {
public:
    explicit ScriptedRandom(std::deque<int>* draws, int* seeds) : draws_(draws), seeds_(seeds) {}
    void Seed(std::uint64_t) override { ++*seeds_; }
    int Next(int range) override {
        if (draws_->empty()) {
            ADD_FAILURE() << "a random draw beyond the script";
            return 0;
        }
        const int v = draws_->front();
        draws_->pop_front();
        EXPECT_LT(v, range);
        return v;
    }

private:
    std::deque<int>* draws_;
    int* seeds_;
};

// A repeatable generator: each Randomize gives the next seed of a known series.
class SeriesRandom : public ui::RandomSource {
public:
    explicit SeriesRandom(std::uint64_t first) : next_(first) {}
    void Seed(std::uint64_t) override { engine_.seed(next_++); }
    int Next(int range) override {
        return std::uniform_int_distribution<int>(0, range - 1)(engine_);
    }

private:
    std::uint64_t next_;
    std::mt19937_64 engine_{0};
};

// The board as the player sees it: the top-left corner of the tile in each cell.
inline int CellLeft(int cell) { return kBoard.Left(cell); }
inline int CellTop(int cell) { return kBoard.Top(cell); }

using Colours = std::array<int, 16>;
using Draws = std::vector<std::pair<int, int>>;

// The random draws of one game: a colour per tile pair, then the shuffle's draws in pairs.
inline std::deque<int> GameDraws(const Colours& colours, const Draws& shuffle) {
    std::deque<int> out(colours.begin(), colours.end());
    for (const auto& [a, b] : shuffle) {
        out.push_back(a);
        out.push_back(b);
    }
    return out;
}

// Shuffle draws that swap the blank (tile 15) with tile `cell` and pair off the others in
// order; the ninth pass draws tile 0 twice, which changes nothing.
inline Draws BlankInto(int cell) {
    Draws pairs{{15, cell}};
    int pending = -1;
    for (int t = 0; t < 15; ++t) {
        if (t == cell) continue;
        if (pending < 0) {
            pending = t;
        } else {
            pairs.emplace_back(pending, t);
            pending = -1;
        }
    }
    pairs.emplace_back(0, 0);
    return pairs;
}

// Colours that differ between neighbouring tile numbers, so no board of BlankInto() starts solved.
inline constexpr Colours kMixed{0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3};

// Tiles 2k and 2k+1 swapped, and a ninth pass that changes nothing: the blank lands in cell 14.
inline const Draws kPairsInOrder{{0, 1},   {2, 3},   {4, 5},   {6, 7}, {8, 9},
                                 {10, 11}, {12, 13}, {14, 15}, {0, 0}};
// With kPairsInOrder, every swapped pair but the last shares a colour: pressing cell 15 (tile
// 14, right of the blank) solves the board; while tile 14 stays in cell 15 it is never solved.
inline constexpr Colours kOneMoveFromDone{0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 0, 0, 1, 2};
// With kPairsInOrder, the board matches from the start.
inline constexpr Colours kMatchingFromStart{0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 0, 0, 1, 1};

class GameTest : public ::testing::Test {
protected:
    // A fresh world for each test: the application holds the resources, the generator and
    // the decoded pictures, so nothing leaks from one test into the next.
    void SetUp() override {
        app = std::make_unique<ui::TApplication>(platform);
        app->InstallResources(assets::ModuleResources());
        app->Title = "Tavra";
    }

    // Creates the main window (running its start-up game) and shows it.
    TForm1* Start() {
        form = app->CreateForm<TForm1>();
        form->Show();
        return form;
    }
    // Scripts every later random draw.
    void ScriptRandom(std::deque<int> values) {
        draws = std::move(values);
        app->SetRandomSource(std::make_unique<ScriptedRandom>(&draws, &seeds));
    }

    // Starts with a scripted game: these colours, then these shuffle draws.
    TForm1* StartGame(const Colours& colours, const Draws& shuffle) {
        ScriptRandom(GameDraws(colours, shuffle));
        return Start();
    }
    // Replaces the generator for the whole test.
    void UseRandom(std::unique_ptr<ui::RandomSource> source) {
        app->SetRandomSource(std::move(source));
    }

    platform::WindowId Main() const { return form->Window(); }

    ui::TImage* TileAt(int cell) const {
        for (ui::TImage* t : form->BoardTiles)
            if (TForm1::BoardCell(t) == cell) return t;
        return nullptr;
    }
    int BlankCell() const { return TForm1::BoardCell(form->BoardTiles[15]); }

    // Real input through the platform, handled before returning.
    void Press(int x, int y, unsigned shift = 0) {
        platform.PushMouseDown(Main(), x, y, platform::MouseButton::Left, shift);
        platform.PushMouseUp(Main(), x, y);
        app->ProcessMessages();
    }
    void PressCell(int cell) { Press(CellLeft(cell) + 70, CellTop(cell) + 70); }
    void Click(int x, int y) {
        platform.PushClick(Main(), x, y);
        app->ProcessMessages();
    }
    void ClickOn(const ui::TControl* control) {
        const auto [x, y] = MiddleOf(control);
        Click(x, y);
    }
    void Key(int key) {
        platform.PushKey(Main(), key);
        app->ProcessMessages();
    }
    // Lets time pass on both clocks; a due timer fires once.
    void Wait(std::uint64_t ms) {
        platform.AdvanceMonotonic(ms);
        app->ProcessMessages();
    }
    std::uint32_t Pixel(int x, int y) const { return platform.PixelAt(Main(), x, y); }
    std::vector<std::string> SoundNames() const {
        std::vector<std::string> names;
        for (const auto& s : platform.sounds) names.push_back(s.name);
        return names;
    }

    platform::HeadlessPlatform platform;
    std::unique_ptr<ui::TApplication> app;
    TForm1* form = nullptr;
    std::deque<int> draws;
    int seeds = 0;
};

}  // namespace test_support
