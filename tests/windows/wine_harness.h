// The Windows game under Wine in a private Xvfb, driven and read from outside like the Linux one:
// the end-to-end harness with a launcher that starts the game through Wine.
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

// TAVRA_WINDOWS_GAME under Wine. The Wine prefix is TAVRA_WINEPREFIX's or one in the working
// folder, kept between runs.
class WineLauncher : public Launcher {
public:
    std::vector<std::string> Tools() const override {
        return {wine_, "Xvfb", "xdotool", "xwininfo", "xprop", "convert"};
    }
    std::string Installer() const override { return "tools/windows/install-deps.sh"; }
    // Started in a folder of its own, not the game's, as from a shortcut: the folder holds a
    // help page of its own, which a path resolved against the current folder would find.
    std::vector<std::string> Command(std::string& problem) const override {
        const std::string game = Setting("TAVRA_WINDOWS_GAME");
        if (game.empty())
            problem = "TAVRA_WINDOWS_GAME and TAVRA_E2E_ASSETS are set by CTest; run through ctest";
        if (game.empty()) return {};
        return {"env", "--chdir=" + StartFolder().string(), wine_, game};
    }
    static fs::path StartFolder() { return fs::current_path() / "started-elsewhere"; }
    Env Environment(Env env, const fs::path&) const override {
        std::string prefix = Setting("TAVRA_WINEPREFIX");
        if (prefix.empty()) prefix = (fs::current_path() / "wine").string();
        env = WithVariable(env, "WINEPREFIX", prefix);
        env = WithVariable(env, "WINEDEBUG", "-all");
        // A new prefix would offer to fetch .NET and HTML engines the game never uses. Web
        // addresses go to winebrowser, which runs xdg-open from PATH: the stand-in's comes first.
        return WithVariable(env, "WINEDLLOVERRIDES", "mscoree,mshtml=");
    }
    // With no window manager on the server, Wine would wait two seconds at every window it
    // hides for a manager to confirm it; windows it places itself need no such wait. Set once
    // per prefix (the first Wine start also makes the prefix).
    bool Prepare(const Env& env, std::string&) const override {
        fs::create_directories(StartFolder());
        std::ofstream(StartFolder() / "help.html") << "<title>Not the game's help</title>\n";
        std::string prefix;
        for (const std::string& entry : env)
            if (entry.rfind("WINEPREFIX=", 0) == 0) prefix = entry.substr(11);
        if (ReadFile(fs::path(prefix) / "user.reg").find("\"Managed\"=\"N\"") == std::string::npos)
            Run({wine_, "reg", "add", "HKCU\\Software\\Wine\\X11 Driver", "/v", "Managed", "/d",
                 "N", "/f"},
                env);
        // Every Windows opens .html files with its browser. Wine's HTML engine, which the prefix
        // leaves out, is what tells Wine so; its browser launcher (winebrowser) hands them to
        // the desktop's opener once they are named HTML documents.
        if (ReadFile(fs::path(prefix) / "system.reg").find("[Software\\\\Classes\\\\.html]") ==
            std::string::npos)
            Run({wine_, "reg", "add", "HKCR\\.html", "/ve", "/d", "htmlfile", "/f"}, env);
        return true;
    }
    // The main window is the one whose client area fits the game's.
    std::optional<Placement> ClientOf(const Window& w) const override {
        const ClientArea area = wine_e2e::ClientOf(w);
        if (area.border < 0 || area.caption <= 0) return std::nullopt;
        return Placement{area.x, area.y};
    }
    int StartSeconds() const override { return 90; }
    // Wine shows every program's windows through the display of the program that opened the
    // prefix's desktop first; a suite without a display running meanwhile hides them.
    std::string NoWindowHint() const override {
        return " (did a Wine program without a display open this prefix's desktop first? give "
               "the suite a prefix of its own)";
    }

private:
    // The loader that fits the game's architecture (tools/windows/wine.sh), or Wine's own.
    std::string wine_ = Setting("TAVRA_WINE").empty() ? "wine" : Setting("TAVRA_WINE");
};

// One Xvfb and one Wine game, ended by PID, with the frame Wine drew around the client area.
class WineHarness : public Harness {
public:
    WineHarness() : Harness(std::make_unique<WineLauncher>(), GameOptions{}) {
        if (!HasScreen()) return;
        display = Server().display();
        rootWidth = Server().width();
        rootHeight = Server().height();
        client = ClientOf(main);
    }

    // Finds the main window again after it was moved.
    bool Relocate() {
        if (!Harness::Relocate()) return false;
        client = ClientOf(main);
        return true;
    }

    std::string display;
    ClientArea client;
    int rootWidth = 0, rootHeight = 0;
};

}  // namespace wine_e2e
