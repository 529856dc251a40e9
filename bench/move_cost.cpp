// The cost of a move and of a whole repaint, on the headless backend: one press from the event
// to the presented frame, and a full repaint of the main window. Run under callgrind with
// --toggle-collect on the two measured functions for instruction counts; run alone for times.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "assets/assets.h"
#include "blocker/blocker.h"
#include "platform/headless/headless_platform.h"
#include "ui/application.h"

namespace {

struct Game {
    platform::HeadlessPlatform platform;
    ui::TApplication app{platform};
    TForm1* form = nullptr;

    Game() {
        app.InstallResources(assets::ModuleResources());
        app.Title = "Tavra";
        form = app.CreateForm<TForm1>();
        form->Show();
        app.ProcessMessages();
    }

    // A cell next to the blank, so that a press there moves a tile.
    int Neighbour() const {
        const int blank = TForm1::BoardCell(form->BoardTiles[15]);
        return blank % 4 > 0 ? blank - 1 : blank + 1;
    }
};

void Press(Game& game, int cell) {
    const int x = kBoard.Left(cell) + 70, y = kBoard.Top(cell) + 70;
    game.platform.PushMouseDown(game.form->Window(), x, y);
    game.platform.PushMouseUp(game.form->Window(), x, y);
    game.app.ProcessMessages();
}

void Repaint(Game& game) {
    game.form->Invalidate();
    game.app.ProcessMessages();
}

// Called only for the runs that count and kept out of line, so that callgrind's
// --toggle-collect counts exactly them.
[[gnu::noinline]] void MeasuredPress(Game& game, int cell) { Press(game, cell); }
[[gnu::noinline]] void MeasuredRepaint(Game& game) { Repaint(game); }

template <typename Step>
double MedianMicroseconds(int runs, Step step) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        step();
        times.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
    return times[static_cast<std::size_t>(runs / 2)];
}

}  // namespace

int main(int argc, char** argv) {
    // Under callgrind one of each is enough: instruction counts do not vary.
    const int runs = argc > 1 ? std::atoi(argv[1]) : 201;
    Game game;
    Press(game, game.Neighbour());  // first-use costs (glyph caches) out of the way
    Repaint(game);
    const double press = MedianMicroseconds(runs, [&] { MeasuredPress(game, game.Neighbour()); });
    const double repaint = MedianMicroseconds(runs, [&] { MeasuredRepaint(game); });
    if (runs > 1)
        std::printf("press %.1f us  full repaint %.1f us (medians of %d)\n", press, repaint, runs);
    return 0;
}
