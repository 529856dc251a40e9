// Idle wake-ups of every thread of the real game on a private Xvfb, in six states: before the
// first move, with the clock running, after a completed game once its sound has ended, with
// the help panel open and no game, after the Error box, and after a completion box answered by
// a synthetic key. Needs TAVRA_GAME and TAVRA_E2E_ASSETS, as the end-to-end
// tests do; sounds go to SDL's disk driver, so the device opens and closes as it would on a
// desktop. Prints one line per state: wake-ups per second of all threads, and thread count.
#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include "harness.h"
#include "solving.h"
#include "solver/solver.h"
#include "support/eventually.h"

namespace {

using namespace e2e;

// Context switches (voluntary and not) of each thread of a process, by thread id.
std::map<std::string, long> Switches(pid_t pid) {
    std::map<std::string, long> out;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (!dir) return out;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream status(tasks + "/" + entry->d_name + "/status");
        std::string line;
        long n = 0;
        while (std::getline(status, line))
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
                line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                n += std::atol(line.c_str() + line.find(':') + 1);
        out[entry->d_name] = n;
    }
    closedir(dir);
    return out;
}

// Wake-ups per second over `seconds`, threads born meanwhile counted from zero.
void Measure(const char* state, pid_t pid, double seconds) {
    const auto before = Switches(pid);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const auto after = Switches(pid);
    long woken = 0;
    for (const auto& [tid, n] : after) {
        const auto found = before.find(tid);
        woken += n - (found == before.end() ? 0 : found->second);
    }
    std::printf("  %-42s %6.1f /s  (%zu threads)\n", state, static_cast<double>(woken) / seconds,
                after.size());
    std::fflush(stdout);
}

// Long enough for a sound to end and the device to close after it.
void AwaitSilence() { std::this_thread::sleep_for(std::chrono::milliseconds(3500 + 2500)); }

}  // namespace

int main() {
    const double seconds =
        std::getenv("IDLE_SECONDS") ? std::atof(std::getenv("IDLE_SECONDS")) : 5.0;
    Harness h({});
    if (!h.Ready()) {
        std::fprintf(stderr, "idle_wakeups: %s\n", h.problem.c_str());
        return 1;
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    Measure("before the first move", h.gamePid, seconds);

    // The presses that complete the game on screen, in order.
    const auto solution = [&]() -> std::optional<std::vector<int>> {
        const Image screen = h.Capture();
        solver::Board state;
        std::vector<int> presses;
        if (!SolveShownGame(h.Board(screen), h.Pattern(screen), state, presses) ||
            presses.size() < 2)
            return std::nullopt;
        return presses;
    };
    // Plays the presses from `from` on; the completion box once it shows.
    const auto complete = [&](const std::vector<int>& presses,
                              std::size_t from) -> std::optional<Window> {
        std::vector<std::pair<int, int>> points;
        for (std::size_t i = from; i < presses.size(); ++i)
            points.push_back(CellCentre(presses[i]));
        h.Click(points);
        std::vector<Window> boxes;
        if (!test_support::Eventually([&] { return !(boxes = h.OtherWindows("Tavra")).empty(); }))
            return std::nullopt;
        return boxes.front();
    };

    auto presses = solution();
    if (!presses) {
        std::fprintf(stderr, "idle_wakeups: cannot read the board, or no game to play\n");
        return 1;
    }
    h.Click({CellCentre(presses->front())});
    AwaitSilence();
    Measure("clock running, after the move sound", h.gamePid, seconds);

    auto box = complete(*presses, 1);
    if (!box) {
        std::fprintf(stderr, "idle_wakeups: the game did not complete\n");
        return 1;
    }
    h.Key(box->id, "Return");
    test_support::Eventually([&] { return h.OtherWindows("Tavra").empty(); });
    AwaitSilence();
    Measure("completed, the sound ended", h.gamePid, seconds);

    h.Click(kHelpButton);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    Measure("help panel open, no game", h.gamePid, seconds);

    // A link whose opener fails: the Error box, answered with Return.
    h.InstallOpener(1);
    h.Click({{kHelpLink.x + 40, kHelpLink.cy()}});
    std::vector<Window> errors;
    if (!test_support::Eventually([&] { return !(errors = h.Windows("Error")).empty(); })) {
        std::fprintf(stderr, "idle_wakeups: no Error box\n");
        return 1;
    }
    h.Key(errors.front().id, "Return");
    test_support::Eventually([&] { return h.Windows("Error").empty(); });
    std::this_thread::sleep_for(std::chrono::seconds(2));
    Measure("after the Error box", h.gamePid, seconds);

    // A new game completed, its box answered with a key sent to it as on-screen keyboards and
    // automation tools send it.
    h.Click(kHelpOk);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    h.Click(kNewGame);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    presses = solution();
    if (!presses || !(box = complete(*presses, 0))) {
        std::fprintf(stderr, "idle_wakeups: the second game did not complete\n");
        return 1;
    }
    h.Tool({"xdotool", "key", "--window", box->id, "Return"});
    test_support::Eventually([&] { return h.OtherWindows("Tavra").empty(); });
    AwaitSilence();
    Measure("completion box closed by a synthetic key", h.gamePid, seconds);
    return 0;
}
