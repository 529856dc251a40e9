// The private X server of an end-to-end test, and the X tools that drive it and read it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "screen.h"
#include "support/process.h"
#include "support/xvfb.h"

namespace e2e {

// A top-level window with its screen geometry.
struct Window {
    std::string id;
    int x = -1, y = -1, width = -1, height = -1;
};

using test_support::Field;

class XServer {
public:
    explicit XServer(int width = 1024, int height = 768, int depth = 24)
        : server_(width, height, depth) {}

    bool Started() const { return !server_.display().empty(); }
    const std::string& display() const { return server_.display(); }
    int width() const { return server_.width(); }
    int height() const { return server_.height(); }
    pid_t pid() const { return server_.pid(); }

    test_support::Env ToolEnv() const;
    // X tools under a time limit, so a stuck server fails a check instead of hanging the suite.
    test_support::Result Tool(const std::vector<std::string>& args) const;

    // Visible top-level windows whose title is exactly `title`.
    std::vector<Window> Windows(const std::string& title) const;
    bool Viewable(const std::string& id) const;
    // The whole screen, or an invalid image when it could not be read.
    Image Capture() const;
    // Left-button presses at points of a window, in order.
    void Click(const std::string& window, const std::vector<std::pair<int, int>>& points) const;
    void Key(const std::string& window, const std::string& key) const;

private:
    test_support::Xvfb server_;
};

}  // namespace e2e
