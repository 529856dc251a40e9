// The Windows game under Wine in a private Xvfb, driven and read from outside like the Linux one.
#pragma once

#include <fstream>
#include <memory>

#include "e2e/e2e_support.h"

namespace wine_e2e {

using namespace e2e;

// Where Wine put the main window's client area: it draws the caption and border itself, so the
// X window is the whole window, its border the same on the left, the right and the bottom.
struct ClientArea {
    int x = 0, y = 0;  // screen position of the client's top-left pixel
    int border = -1, caption = -1;
};

inline ClientArea ClientOf(const Window& w) {
    ClientArea area;
    if ((w.width - kClientWidth) % 2 != 0) return area;
    area.border = (w.width - kClientWidth) / 2;
    area.caption = w.height - kClientHeight - 2 * area.border;
    area.x = w.x + area.border;
    area.y = w.y + area.border + area.caption;
    return area;
}

// One Xvfb and one Wine game, ended by PID; the stand-in opener's record lives in a temporary
// folder. The Wine prefix is TAVRA_WINEPREFIX's or one in the working folder, kept between runs.
class WineHarness {
public:
    WineHarness() {
        game_ = Setting("TAVRA_WINDOWS_GAME");
        assets_ = Setting("TAVRA_E2E_ASSETS");
        if (game_.empty() || assets_.empty()) {
            problem = "TAVRA_WINDOWS_GAME and TAVRA_E2E_ASSETS are set by CTest; run through ctest";
            return;
        }
        for (const char* tool :
             {wine_.c_str(), "Xvfb", "xdotool", "xwininfo", "xprop", "import", "convert"})
            if (!OnPath(tool)) {
                missingTool = true;
                problem = std::string(tool) +
                          " is not installed (tools/windows/install-deps.sh installs it)";
                return;
            }
        if (!boardSwatches.Load(assets_, kBoard.tile) ||
            !patternSwatches.Load(assets_, kPattern.tile)) {
            problem = "cannot read the swatch pictures in " + assets_.string();
            return;
        }
        x_ = std::make_unique<XServer>();
        display = x_->display();
        rootWidth = x_->width();
        rootHeight = x_->height();
        if (!x_->Started()) {
            problem = "Xvfb did not start";
            return;
        }
        fakeBin = dir_.path() / "bin";
        fs::create_directories(fakeBin);
        openerLog = dir_.path() / "opener.log";
        InstallOpener();
        std::string prefix = Setting("TAVRA_WINEPREFIX");
        if (prefix.empty()) prefix = (fs::current_path() / "wine").string();
        env_ = WithVariable(CurrentEnv(), "DISPLAY", display);
        env_ = WithVariable(env_, "WINEPREFIX", prefix);
        env_ = WithVariable(env_, "WINEDEBUG", "-all");
        // A new prefix would offer to fetch .NET and HTML engines the game never uses.
        env_ = WithVariable(env_, "WINEDLLOVERRIDES", "mscoree,mshtml=");
        // Wine hands web addresses to winebrowser, which runs xdg-open from PATH.
        env_ = WithVariable(env_, "PATH", fakeBin.string() + ":" + Setting("PATH"));
        PreparePrefix(prefix);
        stderrFile = dir_.path() / "stderr.txt";
        gamePid = Spawn({wine_, game_.string()}, env_, "/dev/null", stderrFile.string());
        if (gamePid == 0) {
            problem = "cannot start " + wine_ + " " + game_.string();
            return;
        }
        // The main window is the one whose client area fits the game's.
        Eventually(
            [&] {
                for (const Window& w : Windows("Tavra"))
                    if (ClientOf(w).border >= 0 && ClientOf(w).caption > 0) main = w;
                return !main.id.empty();
            },
            90);
        if (main.id.empty()) {
            // Wine shows every program's windows through the display of the program that opened
            // the prefix's desktop first; a suite without a display running meanwhile hides them.
            problem =
                "the game's window did not appear (did a Wine program without a display open this "
                "prefix's desktop first? give the suite a prefix of its own); stderr: " +
                ReadFile(stderrFile);
            return;
        }
        client = ClientOf(main);
        // The first frame is whole once the lime move counter shows where the client area begins.
        if (!Eventually([&] {
                const Image s = Capture();
                return s.Valid() && Count(s, kMovesPanel, Rgb{0, 255, 0}) > 0;
            })) {
            problem = "the game never painted its window where its client area should be";
            return;
        }
        firstFrame = lastCapture;
    }

    ~WineHarness() {
        End(gamePid);  // the game before its server
        x_.reset();
    }
    WineHarness(const WineHarness&) = delete;
    WineHarness& operator=(const WineHarness&) = delete;

    bool Ready() const { return problem.empty(); }

    // Finds the main window again after it was moved.
    bool Relocate() {
        for (const Window& w : Windows("Tavra"))
            if (w.id == main.id) {
                main = w;
                client = ClientOf(w);
                return true;
            }
        return false;
    }

    Result Tool(const std::vector<std::string>& args) const {
        std::vector<std::string> limited{"timeout", "60"};
        limited.insert(limited.end(), args.begin(), args.end());
        return Run(limited, env_);
    }

    // Visible top-level windows whose title is exactly `title`, with their screen geometry.
    std::vector<Window> Windows(const std::string& title) const { return x_->Windows(title); }
    std::vector<Window> OtherWindows(const std::string& title) const {
        std::vector<Window> found = Windows(title);
        std::erase_if(found, [&](const Window& w) { return w.id == main.id; });
        return found;
    }

    ::testing::AssertionResult Running() { return GameRunning(gamePid, main.id, stderrFile); }

    Image Capture() {
        Image screen = x_->Capture();
        if (screen.Valid()) lastCapture = screen;
        return screen;
    }

    std::string Pixels(const Image& s, Rect r) const {
        return s.Region(client.x + r.x, client.y + r.y, r.w, r.h);
    }
    int Count(const Image& s, Rect r, Rgb colour) const {
        return s.Count(client.x + r.x, client.y + r.y, r.w, r.h, colour);
    }

    std::array<int, 16> Board(const Image& s) const {
        return ReadGrid(s, client.x, client.y, kBoard, boardSwatches);
    }
    std::array<int, 16> Pattern(const Image& s) const {
        return ReadGrid(s, client.x, client.y, kPattern, patternSwatches);
    }

    // Left-button presses at client points of the main window, in order.
    void Click(const std::vector<std::pair<int, int>>& points) const {
        std::vector<std::string> args{"xdotool"};
        for (auto [x, y] : points)
            for (const std::string& a :
                 {std::string("mousemove"), std::to_string(client.x + x),
                  std::to_string(client.y + y), std::string("click"), std::string("1")})
                args.push_back(a);
        Tool(args);
    }
    void Click(Rect r) const { Click({{r.cx(), r.cy()}}); }
    void Key(const std::string& window, const std::string& key) const {
        Tool({"xdotool", "windowfocus", "--sync", window, "key", key});
    }

    // The stand-in opener records its arguments and succeeds.
    void InstallOpener() const {
        const fs::path script = fakeBin / "xdg-open";
        {
            std::ofstream out(script);
            out << "#!/bin/sh\n{ printf '%s\\n' \"$#\"; printf '%s\\n' \"$@\"; } >> '"
                << openerLog.string() << "'\n";
        }
        fs::permissions(script, fs::perms::owner_all);
    }

    void SaveScreens(const std::string& name) {
        fs::create_directories("screenshots");
        const Image now = Capture();
        if (now.Valid())
            Run({"convert", "-size", std::to_string(now.width) + "x" + std::to_string(now.height),
                 "-depth", "8", "rgb:-", "screenshots/" + name + ".png"},
                CurrentEnv(), now.rgb);
        std::fprintf(stderr, "screenshot left in %s/screenshots/%s.png\n",
                     fs::current_path().c_str(), name.c_str());
    }

    std::string problem;
    bool missingTool = false;
    std::string display;
    pid_t gamePid = 0;
    Window main;
    ClientArea client;
    int rootWidth = 0, rootHeight = 0;
    Image lastCapture, firstFrame;
    Swatches boardSwatches, patternSwatches;
    fs::path fakeBin, openerLog, stderrFile;

private:
    // With no window manager on the server, Wine would wait two seconds at every window it
    // hides for a manager to confirm it; windows it places itself need no such wait. Set once
    // per prefix (the first Wine start also makes the prefix).
    void PreparePrefix(const std::string& prefix) const {
        if (ReadFile(fs::path(prefix) / "user.reg").find("\"Managed\"=\"N\"") != std::string::npos)
            return;
        Run({wine_, "reg", "add", "HKCU\\Software\\Wine\\X11 Driver", "/v", "Managed", "/d", "N",
             "/f"},
            env_);
    }

    TempDir dir_;
    fs::path game_, assets_;
    // The loader that fits the game's architecture (tools/windows/wine.sh), or Wine's own.
    std::string wine_ = Setting("TAVRA_WINE").empty() ? "wine" : Setting("TAVRA_WINE");
    Env env_;
    std::unique_ptr<XServer> x_;
};

}  // namespace wine_e2e
