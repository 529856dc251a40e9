// Listing, reading and pressing windows on the private X server through xdotool, xwininfo and
// import.
#include "x_server.h"

#include <cstdlib>
#include <sstream>

namespace e2e {

test_support::Env XServer::ToolEnv() const {
    return test_support::WithVariable(test_support::CurrentEnv(), "DISPLAY", display());
}

test_support::Result XServer::Tool(const std::vector<std::string>& args) const {
    std::vector<std::string> limited{"timeout", "60"};
    limited.insert(limited.end(), args.begin(), args.end());
    return test_support::Run(limited, ToolEnv());
}

std::vector<Window> XServer::Windows(const std::string& title) const {
    std::vector<Window> found;
    std::istringstream ids(
        Tool({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"}).out);
    std::string id;
    while (ids >> id) {
        const std::string report = Tool({"xwininfo", "-id", id}).out;
        if (report.find("IsViewable") == std::string::npos) continue;
        const auto number = [&](const char* label) {
            return static_cast<int>(Field(report, label));
        };
        found.push_back({id, number("Absolute upper-left X:"), number("Absolute upper-left Y:"),
                         number("Width:"), number("Height:")});
    }
    return found;
}

bool XServer::Viewable(const std::string& id) const {
    return Tool({"xwininfo", "-id", id}).out.find("IsViewable") != std::string::npos;
}

Image XServer::Capture() const {
    Image screen;
    screen.rgb = Tool({"import", "-silent", "-window", "root", "-depth", "8", "rgb:-"}).out;
    screen.width = server_.width();
    screen.height = server_.height();
    return screen;
}

void XServer::Click(const std::string& window,
                    const std::vector<std::pair<int, int>>& points) const {
    std::vector<std::string> args{"xdotool"};
    for (auto [x, y] : points)
        for (const std::string& a :
             {std::string("mousemove"), std::string("--window"), window, std::to_string(x),
              std::to_string(y), std::string("click"), std::string("1")})
            args.push_back(a);
    Tool(args);
}

void XServer::Key(const std::string& window, const std::string& key) const {
    Tool({"xdotool", "windowfocus", "--sync", window, "key", key});
}

}  // namespace e2e
