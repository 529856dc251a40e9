// The Wayland seat's touch listener, called as the compositor calls it: a finger presses through
// the pointer's route, and taps double-click by the shared rule. (No compositor at hand sends
// touch, so the listener is driven directly.)
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/wayland/seat.h"

namespace {

using platform::Event;
using platform::EventType;
using platform::WindowId;

// Only the addresses of these ints are used: Surface(i) turns them into three distinct wl_surface
// pointers, which the test's own code only compares and never reads through.
int gSurfaces[3];
wl_surface* Surface(int i) { return reinterpret_cast<wl_surface*>(&gSurfaces[i]); }

// Window 1 on surface 0, window 2 on surface 1 with a box over it; surface 2 is not the game's.
class Windows final : public platform::wayland::WindowDirectory {
public:
    // Maps a surface to its window, or 0 for surface 2 and any other.
    WindowId Known(wl_surface* s) const override {
        return s == Surface(0) ? 1 : s == Surface(1) ? 2 : 0;
    }
    // Window 2 counts as covered by a box, so touches on it must produce no events.
    bool Blocked(WindowId w) const override { return w == 2; }
    platform::Cursor CursorOf(WindowId) const override { return platform::Cursor::Arrow; }
    // With scale 1, the events carry the touch coordinates unchanged, as the cases expect.
    int Scale() const override { return 1; }
};

// One touch call: down (on `surface`), motion or up of finger `id` at (x, y), at `ms`.
struct Touch {
    // Only Down reads surface; Cancel reads no other field.
    enum Kind { Down, Motion, Up, Cancel } kind;
    int id = 0;
    int x = 0, y = 0;
    unsigned ms = 0;
    int surface = 0;
};

// Renders an event as the cases' strings. A MouseDown flagged kDoubleClick reads as double, and
// any unexpected type reads as other, so it fails the comparison.
std::string Describe(const Event& e) {
    switch (e.type) {
        case EventType::MouseMove: return "move " + std::to_string(e.x) + "," + std::to_string(e.y);
        case EventType::MouseDown:
            return std::string((e.shift & platform::kDoubleClick) ? "double " : "down ") +
                   std::to_string(e.x) + "," + std::to_string(e.y);
        case EventType::MouseUp: return "up " + std::to_string(e.x) + "," + std::to_string(e.y);
        case EventType::MouseLeave: return "leave";
        default: return "other";
    }
}

struct Case {
    const char* name;
    std::vector<Touch> touches;
    std::vector<std::string> events;  // of window 1, in order
};

// kNear lies kFingerSlop from (100, 100) on both axes and still pairs; kFar lies one beyond the
// slop on y and does not.
constexpr int kFinger = platform::common::DoubleClickRule::kFingerSlop;
const std::string kNear = std::to_string(100 + kFinger) + "," + std::to_string(100 - kFinger);
const std::string kFar = "100," + std::to_string(101 + kFinger);

// Every tap ends with a leave after its up, and a cancel releases at the last point. In
// ASecondTapLateIsAPressAgain, the second press comes kTimeMs + 1 after the first press but less
// than kTimeMs after its release. So the plain down it expects holds only if time is measured from
// the first press.
const Case kCases[] = {
    {"ATapIsAMoveThereAPressAndARelease",
     {{Touch::Down, 5, 10, 20, 1000}, {Touch::Up, 5, 0, 0, 1050}},
     {"move 10,20", "down 10,20", "up 10,20", "leave"}},
    {"ADragMovesThePressedPoint",
     {{Touch::Down, 5, 10, 20, 1000}, {Touch::Motion, 5, 30, 25, 1010}, {Touch::Up, 5, 0, 0, 1020}},
     {"move 10,20", "down 10,20", "move 30,25", "up 30,25", "leave"}},
    {"ASecondTapSoonOnTheSamePlaceIsADoubleClick",
     {{Touch::Down, 1, 10, 20, 1000},
      {Touch::Up, 1, 0, 0, 1050},
      {Touch::Down, 2, 11, 21, 1300},
      {Touch::Up, 2, 0, 0, 1350}},
     {"move 10,20", "down 10,20", "up 10,20", "leave", "move 11,21", "double 11,21", "up 11,21",
      "leave"}},
    {"ASecondTapLateIsAPressAgain",
     {{Touch::Down, 1, 10, 20, 1000},
      {Touch::Up, 1, 0, 0, 1050},
      {Touch::Down, 2, 10, 20, 1000 + platform::common::DoubleClickRule::kTimeMs + 1},
      {Touch::Up, 2, 0, 0, 1700}},
     {"move 10,20", "down 10,20", "up 10,20", "leave", "move 10,20", "down 10,20", "up 10,20",
      "leave"}},
    // A fingertip's width away still makes the pair; a mouse's second press there would not.
    {"ASecondTapAFingertipAwayIsADoubleClick",
     {{Touch::Down, 1, 100, 100, 1000},
      {Touch::Up, 1, 0, 0, 1050},
      {Touch::Down, 2, 100 + kFinger, 100 - kFinger, 1300},
      {Touch::Up, 2, 0, 0, 1350}},
     {"move 100,100", "down 100,100", "up 100,100", "leave", "move " + kNear, "double " + kNear,
      "up " + kNear, "leave"}},
    {"ASecondTapFurtherAwayIsAPressAgain",
     {{Touch::Down, 1, 100, 100, 1000},
      {Touch::Up, 1, 0, 0, 1050},
      {Touch::Down, 2, 100, 101 + kFinger, 1300},
      {Touch::Up, 2, 0, 0, 1350}},
     {"move 100,100", "down 100,100", "up 100,100", "leave", "move " + kFar, "down " + kFar,
      "up " + kFar, "leave"}},
    {"ASecondFingerIsIgnoredWhileTheFirstIsDown",
     {{Touch::Down, 1, 10, 20, 1000},
      {Touch::Down, 2, 50, 50, 1010},
      {Touch::Motion, 2, 60, 60, 1020},
      {Touch::Up, 2, 0, 0, 1030},
      {Touch::Up, 1, 0, 0, 1040}},
     {"move 10,20", "down 10,20", "up 10,20", "leave"}},
    {"ACancelledTouchEndsThePress",
     {{Touch::Down, 1, 10, 20, 1000}, {Touch::Cancel}},
     {"move 10,20", "down 10,20", "up 10,20", "leave"}},
    {"AWindowUnderABoxAndOtherSurfacesTakeNothing",
     {{Touch::Down, 1, 10, 20, 1000, 1},
      {Touch::Up, 1, 0, 0, 1050},
      {Touch::Down, 2, 10, 20, 1100, 2},
      {Touch::Up, 2, 0, 0, 1150}},
     {}},
};

class WaylandTouch : public ::testing::TestWithParam<Case> {};

TEST_P(WaylandTouch, BecomesThePointersEvents) {
    std::deque<Event> events;
    Windows windows;
    // The seat appends the events it makes to `events`, and they are read after all calls.
    platform::wayland::Seat seat(events, windows, nullptr);
    const wl_touch_listener& listener = platform::wayland::Seat::kTouchListener;
    // Pre-incremented, so each down and up gets a new, rising serial starting at 101.
    std::uint32_t serial = 100;
    for (const Touch& t : GetParam().touches) {
        // wl_fixed_from_int gives the protocol's 24.8 fixed-point coordinates, as a compositor
        // sends them.
        const wl_fixed_t x = wl_fixed_from_int(t.x), y = wl_fixed_from_int(t.y);
        switch (t.kind) {
            case Touch::Down:
                // The seat itself is the listener's data pointer, and the wl_touch argument is
                // null.
                listener.down(&seat, nullptr, ++serial, t.ms, Surface(t.surface), t.id, x, y);
                break;
            case Touch::Motion: listener.motion(&seat, nullptr, t.ms, t.id, x, y); break;
            case Touch::Up: listener.up(&seat, nullptr, ++serial, t.ms, t.id); break;
            case Touch::Cancel: listener.cancel(&seat, nullptr); break;
        }
    }
    std::vector<std::string> got;
    for (const Event& e : events) {
        // Every event must belong to window 1, also in the case that touches window 2 and surface
        // 2.
        EXPECT_EQ(e.window, 1);
        // Touch presses and releases must all come as the left button.
        if (e.type == EventType::MouseDown || e.type == EventType::MouseUp) {
            EXPECT_EQ(e.button, platform::MouseButton::Left);
        }
        got.push_back(Describe(e));
    }
    EXPECT_EQ(got, GetParam().events);
}

INSTANTIATE_TEST_SUITE_P(Fingers, WaylandTouch, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

// The serial of the finger's down, 4242, must be what PressSerial reports, since a request to move
// a window carries the serial of the press that began it.
TEST(WaylandTouch, KeepsTheFingersPressSerialForAMoveOfTheWindow) {
    std::deque<Event> events;
    Windows windows;
    platform::wayland::Seat seat(events, windows, nullptr);
    platform::wayland::Seat::kTouchListener.down(&seat, nullptr, 4242, 1000, Surface(0), 0,
                                                 wl_fixed_from_int(5), wl_fixed_from_int(5));
    EXPECT_EQ(seat.PressSerial(), 4242u);
}

}  // namespace
