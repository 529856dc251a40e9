// Starting Xvfb with -displayfd, the way tools/xvfb.sh does for the scripts, and reading its
// screen through xcb.
#include "support/xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "support/process.h"

namespace test_support {

namespace {

// One channel of the screen's visual scaled to 8 bits, whatever its width (8, or 10 on a
// deep-colour screen).
struct Channel {
    int shift = 0;
    std::uint32_t max = 0;
    // shift becomes the position of the mask's lowest set bit, and max the mask moved down to bit
    // 0. A zero mask leaves max at 0, and that channel then reads as 0.
    explicit Channel(std::uint32_t mask) {
        if (mask == 0) return;
        while (!((mask >> shift) & 1)) ++shift;
        max = mask >> shift;
    }
    char operator()(std::uint32_t pixel) const {
        if (max == 0) return 0;
        // Scales with rounding. For an 8-bit channel, (v × 255 + 127) / 255 gives v back. For a
        // 10-bit value of 512 with max 1023, (130560 + 511) / 1023 gives 128.
        return static_cast<char>((((pixel >> shift) & max) * 255 + max / 2) / max);
    }
};

// The reply to request `sequence` if it came within `ms` (to be freed), else null; xcb, unlike
// Xlib, neither blocks for ever on a stopped server nor ends the program when the server goes.
void* AwaitReply(xcb_connection_t* c, unsigned sequence, int ms) {
    // The deadline is fixed once, so wakeups that bring no reply never lengthen the total wait.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        // When an error arrives instead of the reply, reply stays null, so the caller gets null
        // after the error is freed.
        if (xcb_poll_for_reply(c, sequence, &reply, &error)) {
            std::free(error);
            return reply;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              giveUp - std::chrono::steady_clock::now())
                              .count();
        if (xcb_connection_has_error(c) || left <= 0) return nullptr;
        pollfd ready{xcb_get_file_descriptor(c), POLLIN, 0};
        // Sleeps until the socket is readable or the time left runs out. The result is not checked
        // because the loop polls for the reply again anyway.
        poll(&ready, 1, static_cast<int>(left));
    }
}

}  // namespace

Xvfb::Xvfb(int width, int height, int depth) : width_(width), height_(height) {
    // The write end goes to Xvfb. The read end stays here, and the child closes its copy of it.
    int fds[2];
    // If the pipe fails, pid_ stays 0 and display_ stays empty, which is how callers see that the
    // server did not start.
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const std::string screen =
        std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
    // -displayfd: Xvfb picks a free display number and writes it once it accepts clients.
    std::vector<std::string> args{"Xvfb",     "-displayfd", std::to_string(fds[1]),
                                  "-screen",  "0",          screen,
                                  "-noreset", "-nolisten",  "tcp"};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    Env env = CurrentEnv();
    std::vector<char*> envp;
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    // On spawn failure pid_ is reset to 0, which skips the read loop below.
    if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    // Closing this copy of the write end means read sees end of file if Xvfb exits without
    // writing, instead of blocking for ever.
    close(fds[1]);
    std::string number;
    char c;
    while (pid_ != 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
}

Xvfb::~Xvfb() {
    // The connection is closed before the server is ended.
    if (x_ != nullptr) xcb_disconnect(x_);
    End(pid_);
}

std::string Xvfb::ScreenRgb() const {
    if (display_.empty()) return {};
    // Connects on the first call and keeps the connection for later calls. x_ is mutable so that
    // this const method can set it.
    if (x_ == nullptr) x_ = xcb_connect(display_.c_str(), nullptr);
    // A connection that has once failed stays failed, so every later call also returns empty.
    if (xcb_connection_has_error(x_)) return {};
    const xcb_setup_t* setup = xcb_get_setup(x_);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
    const xcb_visualtype_t* visual = nullptr;
    // Looks up the root visual to learn where red, green and blue sit within a pixel.
    for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem && !visual; xcb_depth_next(&d))
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
            if (v.data->visual_id == screen->root_visual) visual = v.data;
    if (visual == nullptr) return {};
    // Asks for the whole root window at the size given to the constructor, with every plane (~0u).
    const xcb_get_image_cookie_t asked =
        xcb_get_image(x_, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0,
                      static_cast<std::uint16_t>(width_), static_cast<std::uint16_t>(height_), ~0u);
    // The request must be sent before polling for its reply, or the wait could never succeed.
    xcb_flush(x_);
    std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> image(
        static_cast<xcb_get_image_reply_t*>(AwaitReply(x_, asked.sequence, 5000)), &std::free);
    const std::size_t pixels = static_cast<std::size_t>(width_) * height_;
    // Accepts only 4 bytes per pixel. A reply of any other length, such as from a 16-bit screen,
    // gives an empty string.
    if (!image || static_cast<std::size_t>(xcb_get_image_data_length(image.get())) != pixels * 4)
        return {};
    const Channel red(visual->red_mask), green(visual->green_mask), blue(visual->blue_mask);
    // The server's byte order decides how the 4 bytes are assembled into one pixel value.
    const bool leastFirst = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    const std::uint8_t* b = xcb_get_image_data(image.get());
    std::string rgb(pixels * 3, '\0');
    for (std::size_t i = 0; i < pixels; ++i, b += 4) {
        const std::uint32_t p = leastFirst ? std::uint32_t{b[3]} << 24 | std::uint32_t{b[2]} << 16 |
                                                 std::uint32_t{b[1]} << 8 | b[0]
                                           : std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 |
                                                 std::uint32_t{b[2]} << 8 | b[3];
        rgb[3 * i] = red(p);
        rgb[3 * i + 1] = green(p);
        rgb[3 * i + 2] = blue(p);
    }
    return rgb;
}

// Parses from the first occurrence of label. Base 0 also accepts hex such as "0x1a". For example,
// "Width: 640" with "Width:" gives 640, and a label followed by no digits gives 0.
long Field(const std::string& report, const std::string& label) {
    const auto at = report.find(label);
    if (at == std::string::npos) return -1;
    return std::strtol(report.c_str() + at + label.size(), nullptr, 0);
}

}  // namespace test_support
