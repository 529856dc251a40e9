// A private X server for tests: Xvfb on a display number it picks itself, ended by its PID; and
// the numbers in its tools' reports.
#pragma once

#include <sys/types.h>

#include <string>

struct xcb_connection_t;

namespace test_support {

class Xvfb {
public:
    // Starts Xvfb with one screen of this size and depth (bits per pixel) and waits until it
    // accepts clients; display() is empty when it did not start. Programs shown on it are to be
    // ended first.
    Xvfb(int width, int height, int depth = 24);
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    const std::string& display() const { return display_; }  // ":N"
    pid_t pid() const { return pid_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // The screen as rows of 8-bit RGB, read through the test's own connection (no process, no
    // ImageMagick); empty when it cannot be read within a few seconds.
    std::string ScreenRgb() const;

private:
    mutable xcb_connection_t* x_ = nullptr;
    pid_t pid_ = 0;
    std::string display_;
    int width_, height_;
};

// The number after `label` in a report of the X tools ("Width:" in xwininfo's), or -1.
long Field(const std::string& report, const std::string& label);

}  // namespace test_support
