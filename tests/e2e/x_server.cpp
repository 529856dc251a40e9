// Listing and reading windows on the private X server through the tests' own probe, and pressing
// them through xdotool.
#include "x_server.h"

#include <sstream>

namespace e2e {

// Runs tools against the private server rather than any server the test runner's own session uses,
// by copying the current environment and setting DISPLAY to this server's display.
test_support::Env XServer::ToolEnv() const {
    return test_support::WithVariable(test_support::CurrentEnv(), "DISPLAY", display());
}

test_support::Result XServer::Tool(const std::vector<std::string>& args) const {
    // Every tool runs as an argument to `timeout 60`, which ends it after sixty seconds; the
    // caller then sees the status that timeout gives.
    std::vector<std::string> limited{"timeout", "60"};
    limited.insert(limited.end(), args.begin(), args.end());
    return test_support::Run(limited, ToolEnv());
}

std::vector<Window> XServer::Windows(const std::string& title) const {
    std::vector<Window> found;
    std::istringstream lines(Tool({TAVRA_X_PROBE, "windows", title}).out);
    // Reads "id x y width height" records until one fails to parse. Empty probe output, from no
    // match or a failed run, gives an empty list. Window here is e2e::Window, whose id keeps the
    // decimal text the probe printed.
    Window w;
    while (lines >> w.id >> w.x >> w.y >> w.width >> w.height) found.push_back(w);
    return found;
}

bool XServer::Viewable(const std::string& id) const {
    // False for a non-viewable window, an unknown id, or a probe that timed out.
    return Tool({TAVRA_X_PROBE, "viewable", id}).status == 0;
}

Image XServer::Capture() const {
    Image screen;
    screen.rgb = server_.ScreenRgb();
    screen.width = server_.width();
    screen.height = server_.height();
    return screen;
}

void XServer::Click(const std::string& window,
                    const std::vector<std::pair<int, int>>& points) const {
    std::vector<std::string> args{"xdotool"};
    // All points go into one xdotool run as chained "mousemove --window W x y click 1" groups, so
    // the presses keep their order; two points make 15 arguments.
    for (auto [x, y] : points)
        for (const std::string& a :
             {std::string("mousemove"), std::string("--window"), window, std::to_string(x),
              std::to_string(y), std::string("click"), std::string("1")})
            args.push_back(a);
    Tool(args);
}

void XServer::Key(const std::string& window, const std::string& key) const {
    // --sync waits until the focus has arrived, so the key goes to this window.
    Tool({"xdotool", "windowfocus", "--sync", window, "key", key});
}

}  // namespace e2e
