// Soak: the game on the headless backend under a long stream of random input and clock jumps,
// checking the puzzle's invariants after every event; prints the seed and events per second.
//
// Usage: tavra_soak [EVENTS [SEED]]. Exits 1 at the first broken invariant, naming the event.
#include <algorithm>
#include <array>
#include <chrono>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "assets/assets.h"
#include "blocker/blocker.h"
#include "platform/headless/headless_platform.h"
#include "solver/solver.h"
#include "support/form_position.h"

namespace {

using platform::EventType;
using platform::MouseButton;

// The game's own generator, seeded from the soak's so that a seed replays the same run.
class SeededRandom : public ui::RandomSource {
public:
    explicit SeededRandom(std::uint64_t seed) : engine_(seed) {}
    void Seed(std::uint64_t) override {}
    int Next(int range) override {
        return std::uniform_int_distribution<int>(0, range - 1)(engine_);
    }

private:
    std::mt19937_64 engine_;
};

struct Counts {
    std::uint64_t events = 0, moves = 0, games = 0, boxes = 0, restarts = 0, clockSteps = 0,
                  presents = 0;
};

class Soak {
public:
    Soak(std::uint64_t events, std::uint64_t seed) : target_(events), seed_(seed), rng_(seed) {}

    // Runs until `events` events were handled; false at the first broken invariant.
    bool Run() {
        while (counts_.events < target_ && failure_.empty()) {
            Start();
            platform_->PushCall([this] { Next(); });
            app_->Run();
            if (failure_.empty() && !app_->Failure().empty())
                failure_ = "the program failed: " + app_->Failure();
            if (failure_.empty() && counts_.events < target_) ++counts_.restarts;  // Close, a quit
            if (const auto* w = platform_->FindWindow(1))
                counts_.presents += static_cast<std::uint64_t>(w->presents);
            form_ = nullptr;
            app_.reset();
            platform_.reset();
        }
        return failure_.empty();
    }
    const std::string& Failure() const { return failure_; }
    const Counts& Done() const { return counts_; }

private:
    void Start() {
        platform_ = std::make_unique<platform::HeadlessPlatform>();
        platform_->autoDismissDialogs = false;
        app_ = std::make_unique<ui::TApplication>(*platform_);
        app_->InstallResources(assets::ModuleResources());
        app_->SetRandomSource(std::make_unique<SeededRandom>(rng_()));
        app_->Title = "Tavra";
        form_ = app_->CreateForm<TForm1>();
        form_->Show();
        for (std::size_t i = 0; i < 16; ++i)
            patternPlaces_[i] = {form_->PatternTiles[i]->Left, form_->PatternTiles[i]->Top};
        Remember();
        moves_ = 0;
        wasActive_ = form_->GameActive;
        steppedBack_ = false;
        // Each tick must show a later time than the one before, unless the wall clock was set
        // back in between: then the clock may follow it, or carry on, never stick at 00:00.
        form_->Timer1->OnTimer = [this, tick = form_->Timer1->OnTimer](ui::TObject* sender) {
            const double before = form_->Elapsed;
            tick(sender);
            if (!steppedBack_ && form_->Elapsed <= before)
                Fail("the clock stuck at " + form_->DisplayTime->Caption.get() +
                     " from one tick to the next");
            steppedBack_ = false;
        };
        ++counts_.games;
    }

    // Runs inside whichever loop waits: the main one or a box's.
    void Next() {
        if (!failure_.empty()) {
            platform_->Push({EventType::Quit, 0});
            return;
        }
        Check();
        if (!failure_.empty() || counts_.events >= target_) {
            platform_->Push({EventType::Quit, 0});
            return;
        }
        ++counts_.events;
        PushRandomEvent();
        platform_->PushCall([this] { Next(); });
    }

    int Roll(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    bool Chance(int percent) { return Roll(100) < percent; }

    platform::WindowId Main() const { return form_->Window(); }
    int BlankCell() const { return TForm1::BoardCell(form_->BoardTiles[15]); }

    // Centre of a control, in the main window.
    std::pair<int, int> CentreOf(const ui::TControl* c) const {
        int x = c->Left + c->Width / 2, y = c->Top + c->Height / 2;
        for (const ui::TControl* p = c->Parent(); p != nullptr && p != form_; p = p->Parent()) {
            x += p->Left;
            y += p->Top;
        }
        return {x, y};
    }

    std::pair<int, int> RandomPoint() {
        switch (Roll(10)) {
            case 0:
            case 1:
            case 2:
            case 3: {  // a neighbour of the blank, where moves happen
                const int blank = BlankCell();
                std::vector<int> near;
                if (blank % 4 > 0) near.push_back(blank - 1);
                if (blank % 4 < 3) near.push_back(blank + 1);
                if (blank >= 4) near.push_back(blank - 4);
                if (blank < 12) near.push_back(blank + 4);
                const int cell =
                    near[static_cast<std::size_t>(Roll(static_cast<int>(near.size())))];
                return {kBoard.Left(cell) + Roll(kBoard.tile),
                        kBoard.Top(cell) + Roll(kBoard.tile)};
            }
            case 4: {
                const ui::TControl* targets[] = {
                    form_->NewGameBtn, form_->SpeedButton2, form_->SpeedButton3, form_->Label7,
                    form_->SFX,        form_->Panel1,       form_->Label6};
                return CentreOf(targets[Roll(static_cast<int>(std::size(targets)))]);
            }
            case 5:
                // Close ends the program (the soak starts it again), so it is pressed rarely.
                if (Chance(1)) return CentreOf(form_->SpeedButton1);
                [[fallthrough]];
            default: return {Roll(kClientWidth), Roll(kClientHeight)};
        }
    }

    static MouseButton AnyButton(int n) {
        return n == 0 ? MouseButton::Left : n == 1 ? MouseButton::Right : MouseButton::Middle;
    }

    void PushRandomEvent() {
        const platform::WindowId box = platform_->OpenDialog();
        if (box != 0 && Chance(70)) {
            PushBoxEvent(box);
            return;
        }
        if (held_ && Chance(80)) {  // a held arrow repeats
            platform_->PushKey(Main(), heldKey_);
            if (Chance(15)) held_ = false;
            return;
        }
        if (!form_->GameActive) solving_.clear();
        if (!solving_.empty() && !pressed_) {  // the solver's next press
            const int cell = solving_.front();
            solving_.pop_front();
            pressX_ = kBoard.Left(cell) + kBoard.tile / 2;
            pressY_ = kBoard.Top(cell) + kBoard.tile / 2;
            pressButton_ = MouseButton::Left;
            pressed_ = true;
            platform_->PushMouseDown(Main(), pressX_, pressY_);
            return;
        }
        if (solving_.empty() && form_->GameActive && box == 0 && Chance(1) && Chance(30)) Solve();
        if (pressed_) {  // the release of the last press, anywhere
            pressed_ = false;
            platform_->PushMouseUp(Main(), pressX_ + Roll(5) - 2, pressY_ + Roll(5) - 2,
                                   pressButton_);
            return;
        }
        const int kind = Roll(100);
        if (kind < 40) {
            auto [x, y] = RandomPoint();
            pressButton_ = Chance(80) ? MouseButton::Left : AnyButton(Roll(3));
            // Now and then the second press of a double click on the same spot.
            const unsigned shift =
                (x == pressX_ && y == pressY_) || Chance(10) ? platform::kDoubleClick : 0u;
            pressX_ = x;
            pressY_ = y;
            pressed_ = true;
            platform_->PushMouseDown(Main(), x, y, pressButton_, shift);
        } else if (kind < 55) {
            auto [x, y] = RandomPoint();
            platform_->Push({EventType::MouseMove, Main(), x, y});
        } else if (kind < 57) {
            platform_->Push({EventType::MouseLeave, Main()});
        } else if (kind < 75) {
            heldKey_ = ui::VK_LEFT + Roll(4);
            held_ = Chance(30);
            platform_->PushKey(Main(), heldKey_);
        } else if (kind < 79) {
            const int keys[] = {ui::VK_SPACE, ui::VK_RETURN, ui::VK_ESCAPE, 'A', 96 + Roll(10)};
            platform_->PushKey(Main(), keys[Roll(static_cast<int>(std::size(keys)))]);
        } else if (kind < 93) {
            // Time passes: mostly a tick or two; now and then most of an hour at once, as
            // after a suspended machine wakes (the ticks due meanwhile merge into one).
            if (Chance(3)) {
                const auto jump = static_cast<std::uint64_t>(Roll(3'600'000));
                platform_->PushCall([this, jump] {
                    platform_->AdvanceMonotonic(jump);  // the wall clock moves with it
                });
            } else {
                platform_->PushAdvance(static_cast<std::uint64_t>(Roll(2500)));
            }
        } else if (kind < 97) {
            // The wall clock is set: forwards or back, by seconds or by an hour.
            const double seconds = Chance(50) ? Roll(120) - 60 : (Chance(50) ? 3600 : -3600);
            ++counts_.clockSteps;
            platform_->PushCall([this, seconds] {
                platform_->SetDateTime(platform_->LocalDateTime() + seconds / 86400);
                if (seconds < 0) {
                    backSteps_ += -seconds / 86400;
                    steppedBack_ = true;
                }
            });
        } else if (kind < 99) {
            // The next link press: the opener refused at once, or started (and maybe hung).
            platform_->openAddressResult = Chance(50);
            // A started opener that fails reports it later; one may arrive with nothing pending,
            // as after an earlier success.
            if (!platform_->addresses.empty() && Chance(50))
                platform_->Push({EventType::OpenFailed, 0});
            else
                platform_->PushAdvance(static_cast<std::uint64_t>(Roll(100)));
        } else if (Chance(2)) {
            // The desktop asks the main window to close: the program ends (and starts again).
            platform_->Push({EventType::CloseRequest, Main()});
        } else {
            platform_->Push({EventType::CloseRequest, Main() + 100});  // a window that is not ours
        }
    }

    // Plays the rest of the game with the solver's presses, so that games get completed too.
    void Solve() {
        const test_support::FormPosition at = test_support::PositionOf(*form_);
        if (auto presses = solver::SolvePresses(at.board, at.pattern))
            solving_.assign(presses->begin(), presses->end());
    }

    void PushBoxEvent(platform::WindowId box) {
        const auto* window = platform_->FindWindow(box);
        const int w = window->request.width, h = window->request.height;
        switch (Roll(6)) {
            case 0: platform_->PushKey(box, ui::VK_RETURN); break;
            case 1: platform_->PushKey(box, Chance(50) ? ui::VK_ESCAPE : ui::VK_SPACE); break;
            case 2: platform_->Push({EventType::CloseRequest, box}); break;
            case 3:  // OK sits centred at the bottom
                platform_->PushClick(box, w / 2, h - 20);
                break;
            case 4: platform_->PushClick(box, Roll(w), Roll(h)); break;
            default:  // the main window below takes nothing meanwhile
                platform_->PushMouseDown(Main(), Roll(kClientWidth), Roll(kClientHeight));
                break;
        }
    }

    void Fail(const std::string& what) {
        if (!failure_.empty()) return;
        char where[96];
        std::snprintf(where, sizeof where, "event %" PRIu64 " (seed %" PRIu64 "): ", counts_.events,
                      seed_);
        failure_ = where + what;
    }
    // A tile's failure, its text put together by appending: GCC 12 warns wrongly (-Wrestrict)
    // about "text " + std::to_string(i) + " text" in 32-bit builds.
    void Fail(const char* tile, std::size_t i, const char* what) {
        std::string text = tile;
        text += ' ';
        text += std::to_string(i);
        text += ' ';
        text += what;
        Fail(text);
    }

    void Remember() {
        for (std::size_t i = 0; i < 16; ++i)
            lastCells_[i] = TForm1::BoardCell(form_->BoardTiles[i]);
        lastElapsed_ = form_->Elapsed;
        backSteps_ = 0;
    }

    // The invariants, after every event.
    void Check() {
        TForm1& f = *form_;
        if (app_->Terminated()) return;  // ended by Close or a close request: nothing to check

        // Sixteen board tiles on sixteen cells, each exactly in its cell's place.
        std::array<int, 16> cells{};
        std::array<bool, 16> taken{};
        for (std::size_t i = 0; i < 16; ++i) {
            const ui::TImage* t = f.BoardTiles[i];
            const int cell = TForm1::BoardCell(t);
            if (cell < 0 || cell > 15 || t->Left != kBoard.Left(cell) ||
                t->Top != kBoard.Top(cell) || taken[cell])
                return Fail("board tile", i, "is off its grid or shares a cell");
            taken[cell] = true;
            cells[i] = cell;
        }
        for (std::size_t i = 0; i < 16; ++i)
            if (f.PatternTiles[i]->Left != patternPlaces_[i].first ||
                f.PatternTiles[i]->Top != patternPlaces_[i].second)
                return Fail("pattern tile", i, "moved");

        // The board's colours are the pattern's.
        std::array<int, 6> balance{};
        for (std::size_t i = 0; i < 16; ++i) {
            ++balance[static_cast<std::size_t>(f.BoardTiles[i]->Tag)];
            --balance[static_cast<std::size_t>(f.PatternTiles[i]->Tag)];
        }
        if (balance != std::array<int, 6>{})
            return Fail("the board's colours differ from the pattern's");

        // One hidden tile, the last, during play; none once the board is complete.
        const platform::WindowId box = platform_->OpenDialog();
        const bool completing = box != 0 && platform_->dialogs.back().caption == "Tavra";
        int hidden = 0;
        for (const ui::TImage* t : f.BoardTiles) hidden += t->Visible ? 0 : 1;
        const int expectedHidden = f.GameActive && !completing ? 1 : 0;
        if (hidden != expectedHidden || (hidden == 1 && f.BoardTiles[15]->Visible))
            return Fail(std::to_string(hidden) + " hidden tiles");
        if (f.NewGameBtn->Enabled != !f.GameActive)
            return Fail("New Game is enabled during play or disabled after it");

        // The counter counts the moves made: a move exchanges the blank with one neighbour.
        if (f.GameActive && !wasActive_) {
            moves_ = 0;  // New Game
            ++counts_.games;
        } else {
            int changed = 0;
            for (std::size_t i = 0; i < 16; ++i) changed += cells[i] != lastCells_[i];
            const int from = lastCells_[15], to = cells[15];
            const bool neighbours =
                (std::abs(from - to) == 1 && from / 4 == to / 4) || std::abs(from - to) == 4;
            if (changed == 2 && neighbours && wasActive_) {
                ++moves_;
                ++counts_.moves;
            } else if (changed != 0) {
                return Fail(std::to_string(changed) + " tiles changed places in one event");
            }
        }
        if (f.MoveCount != moves_ || f.Panel2->Caption.get() != std::to_string(moves_))
            return Fail("the counter shows " + f.Panel2->Caption.get() + " after " +
                        std::to_string(moves_) + " moves");

        // The clock: still before the first move; during a game never negative, never going
        // back except by as much as the wall clock was set back.
        if (f.GameActive && f.AwaitFirstMove &&
            (f.Timer1->Enabled || f.DisplayTime->Caption.get() != "00:00" || f.Elapsed != 0))
            return Fail("the clock runs before the first move");
        if (f.Elapsed < 0) return Fail("a negative time");
        if (f.GameActive && wasActive_ && f.Elapsed < lastElapsed_ - backSteps_ - 1e-9)
            return Fail("the clock went back from " + ui::FormatNnSs(lastElapsed_) + " to " +
                        ui::FormatNnSs(f.Elapsed));
        if (f.DisplayTime->Caption.get() != ui::FormatNnSs(f.Elapsed))
            return Fail("the display shows " + f.DisplayTime->Caption.get() + " for " +
                        ui::FormatNnSs(f.Elapsed));
        if (f.Elapsed != lastElapsed_) backSteps_ = 0;

        if (box != 0 && box != lastBox_) ++counts_.boxes;
        lastBox_ = box;
        wasActive_ = f.GameActive;
        for (std::size_t i = 0; i < 16; ++i) lastCells_[i] = cells[i];
        lastElapsed_ = f.Elapsed;
    }

    std::uint64_t target_, seed_;
    std::mt19937_64 rng_;
    std::unique_ptr<platform::HeadlessPlatform> platform_;
    std::unique_ptr<ui::TApplication> app_;
    TForm1* form_ = nullptr;
    Counts counts_;
    std::string failure_;

    std::array<std::pair<int, int>, 16> patternPlaces_{};
    std::array<int, 16> lastCells_{};
    int moves_ = 0;
    bool wasActive_ = false;
    double lastElapsed_ = 0;
    double backSteps_ = 0;      // days the wall clock went back since the clock last changed
    bool steppedBack_ = false;  // the wall clock went back since the last tick
    platform::WindowId lastBox_ = 0;

    std::deque<int> solving_;  // cells the solver presses next
    bool pressed_ = false, held_ = false;
    int pressX_ = -1, pressY_ = -1, heldKey_ = ui::VK_LEFT;
    MouseButton pressButton_ = MouseButton::Left;
};

}  // namespace

int main(int argc, char** argv) {
    const std::uint64_t events = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1'000'000;
    const std::uint64_t seed =
        argc > 2 ? std::strtoull(argv[2], nullptr, 10) : std::random_device{}();
    std::printf("soak: %" PRIu64 " events, seed %" PRIu64 "\n", events, seed);
    std::fflush(stdout);
    Soak soak(events, seed);
    const auto start = std::chrono::steady_clock::now();
    const bool ok = soak.Run();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const Counts& c = soak.Done();
    std::printf("%" PRIu64 " events in %.1f s: %.0f events per second\n", c.events, seconds,
                seconds > 0 ? static_cast<double>(c.events) / seconds : 0.0);
    std::printf("%" PRIu64 " moves, %" PRIu64 " games, %" PRIu64 " boxes, %" PRIu64
                " wall-clock steps, %" PRIu64 " restarts, %" PRIu64 " frames\n",
                c.moves, c.games, c.boxes, c.clockSteps, c.restarts, c.presents);
    if (!ok) {
        std::printf("FAILED at %s\n", soak.Failure().c_str());
        return 1;
    }
    return 0;
}
