// End-to-end machinery: a private Xvfb, the real game with disk audio and a stand-in opener, X tools, screen reading.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "blocker/geometry.h"
#include "platform/sdl/sdl_audio.h"

extern char** environ;

namespace e2e {

namespace fs = std::filesystem;
using Env = std::vector<std::string>;

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A variable the test harness must be given by CTest; empty when run by hand without it.
inline std::string Setting(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Polls for something the game brings about on its own; the bound only keeps a broken build
// from hanging the suite.
inline bool Eventually(const std::function<bool()>& condition, int seconds = 30) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < giveUp) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
}

// This process's environment with `name` replaced (or removed when value is nullopt).
inline Env WithVariable(Env env, const std::string& name, std::optional<std::string> value) {
    std::erase_if(env, [&](const std::string& entry) { return entry.rfind(name + "=", 0) == 0; });
    if (value) env.push_back(name + "=" + *value);
    return env;
}

inline Env CurrentEnv() {
    Env env;
    for (char** entry = environ; *entry; ++entry) env.emplace_back(*entry);
    return env;
}

struct Pointers {
    std::vector<std::string> storage;
    std::vector<char*> list;
    explicit Pointers(std::vector<std::string> strings) : storage(std::move(strings)) {
        for (std::string& s : storage) list.push_back(s.data());
        list.push_back(nullptr);
    }
    char** get() { return list.data(); }
};

// Starts a program (found on this process's PATH unless the name has a slash) with stdout and
// stderr sent to files or /dev/null; returns its PID or 0.
inline pid_t Spawn(const std::vector<std::string>& args, const Env& env,
                   const std::string& outFile = "/dev/null", const std::string& errFile = "/dev/null") {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    Pointers argv(args), envp(env);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, argv.get(), envp.get()) != 0) pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

struct Result {
    int status = -1;  // exit status, or -1 when it did not start or was killed
    std::string out;
};

// Runs a tool to its end, feeding `input` to its stdin and collecting its stdout.
inline Result Run(const std::vector<std::string>& args, const Env& env, const std::string& input = "") {
    Result result;
    int in[2], out[2];
    if (pipe(in) != 0) return result;
    if (pipe(out) != 0) {
        close(in[0]);
        close(in[1]);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    Pointers argv(args), envp(env);
    pid_t pid = 0;
    const bool started = posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, argv.get(), envp.get()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    if (started) {
        // Input is small or the tool writes nothing back, so writing it all first cannot block both ends.
        std::size_t done = 0;
        while (done < input.size()) {
            const ssize_t n = write(in[1], input.data() + done, input.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
    }
    close(in[1]);
    char buffer[65536];
    ssize_t n;
    while (started && (n = read(out[0], buffer, sizeof buffer)) > 0) result.out.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    if (started && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.status = WEXITSTATUS(status);
    return result;
}

inline bool OnPath(const std::string& program) {
    return Run({"sh", "-c", "command -v \"$0\"", program}, CurrentEnv()).status == 0;
}

// The status of a child once it has exited, polling with a bound; nullopt if it is still running.
inline std::optional<int> AwaitExit(pid_t pid, int seconds) {
    std::optional<int> exit;
    Eventually([&] {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) != pid) return false;
        exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return true;
    }, seconds);
    return exit;
}

inline void End(pid_t& pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    if (!AwaitExit(pid, 10)) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    pid = 0;
}

// A fresh folder, removed with everything in it at the end.
class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "tavra-e2e-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

struct Image {
    int width = 0, height = 0;
    std::string rgb;  // 3 bytes a pixel, rows top down
    bool Valid() const { return width > 0 && rgb.size() == static_cast<std::size_t>(width) * height * 3; }
    Rgb At(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
        return {static_cast<unsigned char>(rgb[i]), static_cast<unsigned char>(rgb[i + 1]),
                static_cast<unsigned char>(rgb[i + 2])};
    }
    Rgb Average(int x, int y, int w, int h) const {
        long r = 0, g = 0, b = 0;
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) {
                const Rgb p = At(i, j);
                r += p.r;
                g += p.g;
                b += p.b;
            }
        const long n = static_cast<long>(w) * h;
        return {static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)};
    }
    int Count(int x, int y, int w, int h, Rgb colour) const {
        int n = 0;
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) n += At(i, j) == colour;
        return n;
    }
    std::string Region(int x, int y, int w, int h) const {
        std::string out;
        for (int j = y; j < y + h; ++j) out += rgb.substr((static_cast<std::size_t>(j) * width + x) * 3, static_cast<std::size_t>(w) * 3);
        return out;
    }
};

// Where things are, in client coordinates of the main window.
struct Rect {
    int x, y, w, h;
    int cx() const { return x + w / 2; }
    int cy() const { return y + h / 2; }
};
inline Rect BoardCell(int c) { return {kBoard.Left(c), kBoard.Top(c), kBoard.tile, kBoard.tile}; }
inline Rect PatternCell(int c) { return {kPattern.Left(c), kPattern.Top(c), kPattern.tile, kPattern.tile}; }
inline constexpr Rect kNewGame{582, 244, 165, 41};
inline constexpr Rect kHelpButton{582, 508, 49, 41};
inline constexpr Rect kClose{632, 508, 117, 41};
inline constexpr Rect kSfxBox{656, 384, 12, 12};
inline constexpr Rect kSfxLabel{612, 380, 93, 23};
inline constexpr Rect kMovesPanel{582, 444, 65, 29};
inline constexpr Rect kTimePanel{680, 444, 65, 29};
inline constexpr Rect kHelpPanel{136, 140, 505, 321};
inline constexpr Rect kHelpOk{136 + 200, 140 + 280, 101, 33};
inline constexpr Rect kHelpLink{136 + 120, 140 + 248, 261, 25};
inline constexpr Rgb kCream{255, 251, 240};
inline constexpr Rgb kPanelBlue{0, 64, 128};

inline constexpr int kBlank = -1, kUnknown = -2;
// Swatch files in the order of the game's colour numbers.
inline constexpr std::array<const char*, 6> kSwatchNames = {"redBlk", "blublk", "grnBlk", "yellblk", "purpBlk", "cyanBlk"};

// A tile's upper triangle holds its colour; its centre is near white, which the sky never is.
inline Rect UpperTriangle(int size) { return {size * 55 / 140, size * 18 / 140, std::max(2, size * 30 / 140), std::max(2, size * 16 / 140)}; }
inline Rect Centre(int size) {
    const int w = std::max(3, size / 15);
    return {size / 2 - w / 2, size / 2 - w / 2, w, w};
}

// Reference colours of the six swatches at one tile size, measured from the generated JPEGs.
class Swatches {
public:
    bool Load(const fs::path& assets, int size) {
        for (std::size_t i = 0; i < kSwatchNames.size(); ++i) {
            Image img;
            img.width = img.height = size;
            const std::string geometry = std::to_string(size) + "x" + std::to_string(size) + "!";
            img.rgb = Run({"convert", (assets / (std::string(kSwatchNames[i]) + ".jpg")).string(), "-sample", geometry, "-depth", "8", "rgb:-"}, CurrentEnv()).out;
            if (!img.Valid()) return false;
            const Rect t = UpperTriangle(size);
            refs_[i] = img.Average(t.x, t.y, t.w, t.h);
        }
        return true;
    }
    // The colour number of the tile drawn at (x, y), kBlank for the background, kUnknown otherwise.
    int Classify(const Image& screen, int x, int y, int size) const {
        const Rect c = Centre(size);
        const Rgb centre = screen.Average(x + c.x, y + c.y, c.w, c.h);
        if (std::min({centre.r, centre.g, centre.b}) < 190) return kBlank;
        const Rect t = UpperTriangle(size);
        const Rgb colour = screen.Average(x + t.x, y + t.y, t.w, t.h);
        int best = kUnknown, bestDistance = 0;
        for (std::size_t i = 0; i < refs_.size(); ++i) {
            const int d = std::max({std::abs(colour.r - refs_[i].r), std::abs(colour.g - refs_[i].g), std::abs(colour.b - refs_[i].b)});
            if (best == kUnknown || d < bestDistance) {
                best = static_cast<int>(i);
                bestDistance = d;
            }
        }
        return bestDistance <= 40 ? best : kUnknown;
    }

private:
    std::array<Rgb, 6> refs_{};
};

// Length in seconds of a RIFF WAVE file's sound data; 0 when unreadable.
inline double WaveSeconds(const fs::path& path) {
    const std::string d = ReadFile(path);
    const auto u32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        if (at + 4 <= d.size()) std::memcpy(&v, d.data() + at, 4);
        return v;
    };
    std::uint32_t byteRate = 0, dataSize = 0;
    for (std::size_t at = 12; at + 8 <= d.size();) {
        const std::string id = d.substr(at, 4);
        const std::uint32_t size = u32(at + 4);
        if (id == "fmt ") byteRate = u32(at + 8 + 8);
        if (id == "data") dataSize = size;
        at += 8 + size + (size & 1);
    }
    return byteRate ? static_cast<double>(dataSize) / byteRate : 0;
}

// The disk audio driver's file: 16-bit frames of the device's channels, written in real time,
// silence included, once the game first plays a sound.
struct AudioFile {
    fs::path path;
    static constexpr std::size_t kFrame = 2 * platform::sdl::kAudioChannels;
    static constexpr std::size_t kBytesPerSecond = kFrame * platform::sdl::kAudioRate;

    std::string Data() const { return ReadFile(path); }
    std::size_t Size() const {
        std::error_code ignored;
        const auto size = fs::file_size(path, ignored);
        return ignored ? 0 : static_cast<std::size_t>(size) / kFrame * kFrame;
    }
    static std::size_t Bytes(double seconds) { return static_cast<std::size_t>(seconds * platform::sdl::kAudioRate) * kFrame; }
    // Non-zero samples from `from` on.
    static std::size_t Sounding(const std::string& data, std::size_t from) {
        std::size_t n = 0;
        for (std::size_t i = from; i + 1 < data.size(); i += 2) n += data[i] != 0 || data[i + 1] != 0;
        return n;
    }
    // Seconds from the first to the last non-zero sample after `from`.
    static double SoundingSpan(const std::string& data, std::size_t from) {
        std::optional<std::size_t> first;
        std::size_t last = 0;
        for (std::size_t i = from; i + 1 < data.size(); i += 2)
            if (data[i] != 0 || data[i + 1] != 0) {
                if (!first) first = i;
                last = i;
            }
        return first ? static_cast<double>(last - *first) / kBytesPerSecond : 0;
    }
    // Waits until the device has written `seconds` of pure silence at the end; returns the size then.
    std::optional<std::size_t> QuietSize(double seconds = 0.5) const {
        std::optional<std::size_t> size;
        const std::size_t quiet = Bytes(seconds);
        Eventually([&] {
            const std::string d = Data();
            if (d.size() < quiet || Sounding(d, d.size() - quiet) != 0) return false;
            size = d.size() / kFrame * kFrame;
            return true;
        });
        return size;
    }
};

struct Window {
    std::string id;
    int x = -1, y = -1, width = -1, height = -1;
};

inline int Field(const std::string& report, const std::string& label) {
    const auto at = report.find(label);
    if (at == std::string::npos) return -1;
    return static_cast<int>(std::strtol(report.c_str() + at + label.size(), nullptr, 0));
}

struct GameOptions {
    // PATH holds only the stand-in opener's folder, so removing the opener makes it missing.
    bool onlyOpenerOnPath = false;
};

// One Xvfb and one game in it, both ended by PID; the game's audio, stderr and the opener's
// record live in a temporary folder.
class Harness {
public:
    explicit Harness(GameOptions options) {
        game_ = Setting("TAVRA_GAME");
        assets_ = Setting("TAVRA_E2E_ASSETS");
        if (game_.empty() || assets_.empty()) {
            problem = "TAVRA_GAME and TAVRA_E2E_ASSETS are set by CTest; run through ctest";
            return;
        }
        for (const char* tool : {"Xvfb", "xdotool", "xwininfo", "import", "convert"})
            if (!OnPath(tool)) {
                missingTool = true;
                problem = std::string(tool) + " is not installed (tools/install-deps.sh installs it)";
                return;
            }
        if (!boardSwatches.Load(assets_, kBoard.tile) || !patternSwatches.Load(assets_, kPattern.tile)) {
            problem = "cannot read the swatch pictures in " + assets_.string();
            return;
        }
        StartXvfb();
        if (display.empty()) {
            problem = "Xvfb did not start";
            return;
        }
        fakeBin = dir_.path() / "bin";
        fs::create_directories(fakeBin);
        openerLog = dir_.path() / "opener.log";
        audio.path = dir_.path() / "audio.raw";
        InstallOpener(0);
        const std::string path = options.onlyOpenerOnPath ? fakeBin.string() : fakeBin.string() + ":" + Setting("PATH");
        Env env = WithVariable(CurrentEnv(), "DISPLAY", display);
        env = WithVariable(env, "PATH", path);
        env = WithVariable(env, "SDL_VIDEODRIVER", "x11");
        env = WithVariable(env, "SDL_AUDIODRIVER", "disk");
        env = WithVariable(env, "SDL_DISKAUDIOFILE", audio.path.string());
        env = WithVariable(env, "TAVRA_EXIT_AFTER_FIRST_FRAME", std::nullopt);
        stderrFile = dir_.path() / "stderr.txt";
        gamePid = Spawn({game_.string()}, env, "/dev/null", stderrFile.string());
        if (gamePid == 0) {
            problem = "cannot start " + game_.string();
            return;
        }
        Eventually([&] {
            for (const Window& w : Windows("Tavra"))
                if (w.width == kClientWidth && w.height == kClientHeight) main = w;
            return !main.id.empty();
        });
        if (main.id.empty()) {
            problem = "the game's window did not appear; stderr: " + ReadFile(stderrFile);
            return;
        }
        // The first frame is whole once the lime move counter shows.
        if (!Eventually([&] {
                const Image s = Capture();
                return s.Valid() && s.Count(main.x + kMovesPanel.x, main.y + kMovesPanel.y, kMovesPanel.w, kMovesPanel.h, Rgb{0, 255, 0}) > 0;
            })) {
            problem = "the game never painted its window";
            return;
        }
        firstFrame = lastCapture;
    }

    ~Harness() {
        End(gamePid);
        End(xvfbPid);
    }
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    bool Ready() const { return problem.empty(); }

    Env ToolEnv() const { return WithVariable(CurrentEnv(), "DISPLAY", display); }
    // X tools under a time limit, so a stuck server fails a check instead of hanging the suite.
    Result Tool(const std::vector<std::string>& args) const {
        std::vector<std::string> limited{"timeout", "60"};
        limited.insert(limited.end(), args.begin(), args.end());
        return Run(limited, ToolEnv());
    }

    // Visible top-level windows whose title is exactly `title`, with their screen geometry.
    std::vector<Window> Windows(const std::string& title) const {
        std::vector<Window> found;
        std::istringstream ids(Tool({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"}).out);
        std::string id;
        while (ids >> id) {
            const std::string report = Tool({"xwininfo", "-id", id}).out;
            if (report.find("IsViewable") == std::string::npos) continue;
            found.push_back({id, Field(report, "Absolute upper-left X:"), Field(report, "Absolute upper-left Y:"),
                             Field(report, "Width:"), Field(report, "Height:")});
        }
        return found;
    }
    std::vector<Window> OtherWindows(const std::string& title) const {
        std::vector<Window> found = Windows(title);
        std::erase_if(found, [&](const Window& w) { return w.id == main.id; });
        return found;
    }
    // The game has not ended; when it has, its status and stderr say how.
    ::testing::AssertionResult Running() {
        if (gamePid == 0) return ::testing::AssertionFailure() << "the game was ended before";
        int status = 0;
        if (waitpid(gamePid, &status, WNOHANG) != gamePid) return ::testing::AssertionSuccess();
        gamePid = 0;
        return ::testing::AssertionFailure() << "the game ended with "
                                             << (WIFEXITED(status) ? "status " + std::to_string(WEXITSTATUS(status)) : "signal " + std::to_string(WTERMSIG(status)))
                                             << "; its main window was " << std::hex << std::showbase << std::stol(main.id)
                                             << "; stderr:\n" << ReadFile(stderrFile);
    }
    bool MainWindowShown() const {
        const std::string report = Tool({"xwininfo", "-id", main.id}).out;
        return report.find("IsViewable") != std::string::npos;
    }

    Image Capture() {
        Image screen;
        screen.rgb = Tool({"import", "-silent", "-window", "root", "-depth", "8", "rgb:-"}).out;
        screen.width = rootWidth;
        screen.height = rootHeight;
        if (screen.Valid()) lastCapture = screen;
        return screen;
    }

    // Pixels of a client rectangle of the main window.
    std::string Pixels(const Image& s, Rect r) const { return s.Region(main.x + r.x, main.y + r.y, r.w, r.h); }
    int Count(const Image& s, Rect r, Rgb colour) const { return s.Count(main.x + r.x, main.y + r.y, r.w, r.h, colour); }

    std::array<int, 16> Board(const Image& s) const {
        std::array<int, 16> out{};
        for (int c = 0; c < 16; ++c) out[c] = boardSwatches.Classify(s, main.x + BoardCell(c).x, main.y + BoardCell(c).y, kBoard.tile);
        return out;
    }
    std::array<int, 16> Pattern(const Image& s) const {
        std::array<int, 16> out{};
        for (int c = 0; c < 16; ++c) out[c] = patternSwatches.Classify(s, main.x + PatternCell(c).x, main.y + PatternCell(c).y, kPattern.tile);
        return out;
    }

    // Presses (left button) at client points of the main window, in order.
    void Click(const std::vector<std::pair<int, int>>& points) const {
        std::vector<std::string> args{"xdotool"};
        for (auto [x, y] : points) {
            for (const std::string& a : {std::string("mousemove"), std::string("--window"), main.id, std::to_string(x), std::to_string(y), std::string("click"), std::string("1")})
                args.push_back(a);
        }
        Tool(args);
    }
    void Click(Rect r) const { Click({{r.cx(), r.cy()}}); }
    void Key(const std::string& window, const std::string& key) const {
        Tool({"xdotool", "windowfocus", "--sync", window, "key", key});
    }

    // The stand-in opener records its arguments, then exits with `status`.
    void InstallOpener(int status) const {
        const fs::path temp = fakeBin / "xdg-open.new";
        {
            std::ofstream script(temp);
            script << "#!/bin/sh\n{ printf '%s\\n' \"$#\"; printf '%s\\n' \"$@\"; } >> '" << openerLog.string() << "'\nexit " << status << "\n";
        }
        fs::permissions(temp, fs::perms::owner_all);
        fs::rename(temp, fakeBin / "xdg-open");
    }
    void RemoveOpener() const { fs::remove(fakeBin / "xdg-open"); }

    // Leaves the last capture and the screen as it is now in the build folder.
    void SaveScreens(const std::string& name) {
        fs::create_directories("screenshots");
        const Image before = lastCapture;
        const Image now = Capture();
        int n = 0;
        for (const Image* shot : {&before, &now}) {
            const std::string file = "screenshots/" + name + (n++ ? "-now.png" : "-last.png");
            if (shot->Valid())
                Run({"convert", "-size", std::to_string(shot->width) + "x" + std::to_string(shot->height), "-depth", "8", "rgb:-", file}, CurrentEnv(), shot->rgb);
        }
        std::fprintf(stderr, "screenshots left in %s/screenshots/%s-*.png\n", fs::current_path().c_str(), name.c_str());
    }

    std::string problem;
    bool missingTool = false;
    std::string display;
    pid_t gamePid = 0;
    pid_t xvfbPid = 0;
    Window main;
    int rootWidth = 1024, rootHeight = 768;
    Image lastCapture, firstFrame;
    Swatches boardSwatches, patternSwatches;
    AudioFile audio;
    fs::path fakeBin, openerLog, stderrFile;

private:
    void StartXvfb() {
        int fds[2];
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const std::string screen = std::to_string(rootWidth) + "x" + std::to_string(rootHeight) + "x24";
        // -displayfd: Xvfb picks a free display number and writes it once it accepts clients.
        Pointers argv({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-noreset", "-nolisten", "tcp"});
        Pointers envp(CurrentEnv());
        if (posix_spawnp(&xvfbPid, "Xvfb", &actions, nullptr, argv.get(), envp.get()) != 0) xvfbPid = 0;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        std::string number;
        char c;
        while (xvfbPid != 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (!number.empty()) display = ":" + number;
    }

    TempDir dir_;
    fs::path game_, assets_;
};

// Base of the tests that share one harness per file: skips without the X tools, and leaves
// screenshots behind when a case fails.
template <GameOptions Options>
class SharedGame : public ::testing::Test {
protected:
    static void SetUpTestSuite() { harness_ = new Harness(Options); }
    static void TearDownTestSuite() {
        delete harness_;
        harness_ = nullptr;
    }
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        for (const char* end : {"-last.png", "-now.png"})  // no stale shots from an earlier run
            fs::remove(fs::path("screenshots") / (std::string(info->test_suite_name()) + "." + info->name() + end));
        if (harness_->missingTool) GTEST_SKIP() << harness_->problem;
        ASSERT_TRUE(harness_->Ready()) << harness_->problem;
        ASSERT_TRUE(harness_->Running());
    }
    void TearDown() override {
        if (HasFailure() && !harness_->display.empty()) {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            harness_->SaveScreens(std::string(info->test_suite_name()) + "." + info->name());
        }
    }
    Harness& h() { return *harness_; }
    static inline Harness* harness_ = nullptr;
};

}  // namespace e2e
