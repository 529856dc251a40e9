// The Win32 backend's windows: placement and look, frames shown and repainted, messages as events.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#define UNICODE
#include <windows.h>
#include <windowsx.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/win32_platform.h"

namespace {

using platform::Event;
using platform::EventType;
using platform::MouseButton;
using platform::WindowId;
using platform::WindowRole;

#ifndef WM_DPICHANGED
// Defined only when the headers do not declare it; the tests send this message themselves to drive
// the window's DPI handling.
#define WM_DPICHANGED 0x02E0
#endif

// Main windows and dialogs are looked up under these two class names, so a dialog titled "Error"
// is found under the second.
constexpr wchar_t kClass[] = L"TavraWindow", kDialogClass[] = L"TavraDialog";

// A frame whose every pixel differs from its neighbours, shifted by `seed`.
std::vector<std::uint32_t> Pattern(int width, int height, std::uint32_t seed) {
    // Red steps by 37 along x and green by 59 along y, both modulo 256. Neither step is ever 0, so
    // any pixel shifted by one place shows as a difference. At seed 0, pixel (1, 0) is 0x250001.
    std::vector<std::uint32_t> frame(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            frame[static_cast<std::size_t>(y) * width + x] =
                ((static_cast<std::uint32_t>(x) * 37 + seed) & 0xFF) << 16 |
                ((static_cast<std::uint32_t>(y) * 59 + seed) & 0xFF) << 8 | ((x + y + seed) & 0xFF);
    return frame;
}

// What the window shows in its client area, read back from the screen as 0x00RRGGBB.
std::vector<std::uint32_t> ClientPixels(HWND hwnd, int& width, int& height) {
    // Copies what the screen shows over the client area into a 32-bit DIB, rather than asking the
    // backend for its frame.
    RECT client{};
    GetClientRect(hwnd, &client);
    width = client.right;
    height = client.bottom;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height makes the DIB top-down, so row 0 is the top row and index y * width + x
    // matches the frames.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = GetDC(hwnd);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
    // GDI may batch the BitBlt, and the DIB bits are only current after a flush.
    GdiFlush();
    std::vector<std::uint32_t> pixels(
        static_cast<const std::uint32_t*>(bits),
        static_cast<const std::uint32_t*>(bits) + static_cast<std::size_t>(width) * height);
    // The top byte of a 32-bit BI_RGB pixel is not colour, so it is cleared to compare with
    // 0x00RRGGBB frames.
    for (std::uint32_t& p : pixels) p &= 0xFFFFFF;
    // The old bitmap goes back into the memory DC first, since a bitmap still selected into a DC
    // cannot be deleted.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(hwnd, screen);
    return pixels;
}

// The shown pixels against the expected frame, naming the first place that differs.
::testing::AssertionResult Shows(const std::vector<std::uint32_t>& shown, int width, int height,
                                 const std::vector<std::uint32_t>& frame, int frameWidth,
                                 int frameHeight) {
    // Sizes are checked first; comparing by index across different widths would misplace rows or
    // read past the shown pixels.
    if (width != frameWidth || height != frameHeight)
        return ::testing::AssertionFailure() << "client area " << width << " x " << height
                                             << ", frame " << frameWidth << " x " << frameHeight;
    // The index is turned back into x = i % width and y = i / width, and only the first difference
    // is reported.
    for (std::size_t i = 0; i < frame.size(); ++i)
        if (shown[i] != frame[i])
            return ::testing::AssertionFailure()
                   << "at " << i % width << ", " << i / width << ": shown " << std::hex << shown[i]
                   << ", frame " << frame[i];
    return ::testing::AssertionSuccess();
}

// Each test builds its own Win32 platform, which is released when the fixture goes.
class Win32WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        platform = platform::CreateWin32Platform(error);
        ASSERT_TRUE(platform) << error;
    }

    // Returns 0 when the window cannot be opened, which the tests assert against. An owner of 0
    // means the window has none.
    WindowId Open(const std::string& title, int width, int height,
                  WindowRole role = WindowRole::Main, WindowId owner = 0) {
        platform::WindowRequest request;
        request.role = role;
        request.title = title;
        request.width = width;
        request.height = height;
        request.owner = owner;
        return platform->OpenWindow(request);
    }
    static HWND Find(const wchar_t* title) {
        HWND found = FindWindowW(kClass, title);
        return found ? found : FindWindowW(kDialogClass, title);
    }

    // Events that come within a short while, the pointer's own moves left out.
    void Drain() {
        // Each wait ends 100 ms after it starts, so this returns once 100 ms pass with no event.
        while (platform->WaitEvent(platform->MonotonicMs() + 100)) {}
    }
    // One event, or nothing after 2 s.
    std::optional<Event> Next() { return platform->WaitEvent(platform->MonotonicMs() + 2000); }

    std::unique_ptr<platform::Platform> platform;
};

TEST_F(Win32WindowTest, TheMainWindowIsAFixedCaptionedToolWindowCentredOnTheWorkArea) {
    ASSERT_NE(Open("Tavra", 761, 562), 0);
    HWND hwnd = Find(L"Tavra");
    ASSERT_NE(hwnd, nullptr);

    RECT client{};
    GetClientRect(hwnd, &client);
    EXPECT_EQ(client.right, 761);
    EXPECT_EQ(client.bottom, 562);

    const auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE));
    // The client area is exactly the requested size; the frame and caption are added outside it.
    EXPECT_EQ(style & WS_CAPTION, static_cast<DWORD>(WS_CAPTION));
    // No system menu means no buttons at all on the caption; no sizing border. The minimise
    // bit still lets the taskbar button and Win+M minimise it.
    EXPECT_EQ(style & (WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX), 0u);
    EXPECT_NE(style & WS_MINIMIZEBOX, 0u);
    EXPECT_NE(exStyle & WS_EX_TOOLWINDOW, 0u);
    EXPECT_NE(exStyle & WS_EX_APPWINDOW, 0u) << "the taskbar names the game";
    // Without CS_DBLCLKS in the class, the system sends no double-click messages, which the
    // message test expects as events.
    EXPECT_NE(GetClassLongPtrW(hwnd, GCL_STYLE) & CS_DBLCLKS, 0u);
    EXPECT_TRUE(IsWindowVisible(hwnd));

    RECT area{}, window{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    GetWindowRect(hwnd, &window);
    // The left and right margins to the work area differ by at most one pixel, which allows an odd
    // leftover; the same holds vertically.
    EXPECT_LE(std::abs((window.left - area.left) - (area.right - window.right)), 1);
    EXPECT_LE(std::abs((window.top - area.top) - (area.bottom - window.bottom)), 1);
}

TEST_F(Win32WindowTest, ADialogIsOwnedCentredOverItsOwnerAndKeepsItFromInputUntilItCloses) {
    const WindowId main = Open("Tavra", 400, 300);
    const WindowId dialog = Open("Error", 180, 90, WindowRole::Dialog, main);
    ASSERT_NE(dialog, 0);
    HWND mainHwnd = Find(L"Tavra"), dialogHwnd = Find(L"Error");
    ASSERT_NE(dialogHwnd, nullptr);

    EXPECT_EQ(GetWindow(dialogHwnd, GW_OWNER), mainHwnd);
    RECT outer{}, inner{};
    GetWindowRect(mainHwnd, &outer);
    GetWindowRect(dialogHwnd, &inner);
    // Compares doubled centres, left plus right, so a tolerance of 2 is one pixel of actual centre
    // offset.
    EXPECT_LE(std::abs((inner.left + inner.right) - (outer.left + outer.right)), 2);
    EXPECT_LE(std::abs((inner.top + inner.bottom) - (outer.top + outer.bottom)), 2);
    EXPECT_NE(GetWindowLongPtrW(dialogHwnd, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME, 0);
    EXPECT_NE(GetWindowLongPtrW(dialogHwnd, GWL_STYLE) & WS_SYSMENU, 0)
        << "a close button, as the system's boxes have";
    // The game's icon names the main window; a box's caption shows none.
    EXPECT_NE(GetClassLongPtrW(mainHwnd, GCLP_HICON), 0u);
    EXPECT_EQ(GetClassLongPtrW(dialogHwnd, GCLP_HICON), 0u);
    EXPECT_EQ(GetClassLongPtrW(dialogHwnd, GCLP_HICONSM), 0u);
    // The owner is disabled while the dialog is open and enabled again once the dialog is
    // destroyed.
    EXPECT_FALSE(IsWindowEnabled(mainHwnd));

    platform->DestroyWindow(dialog);
    EXPECT_EQ(Find(L"Error"), nullptr);
    EXPECT_TRUE(IsWindowEnabled(mainHwnd));
}

TEST_F(Win32WindowTest, OnlyTheChangedRectangleIsShownAndLostContentsComeBackFromTheLastFrame) {
    constexpr int w = 160, h = 120;
    const WindowId id = Open("Frames", w, h);
    HWND hwnd = Find(L"Frames");
    ASSERT_NE(hwnd, nullptr);
    // Seeds 0 and 101 differ by 101 in every channel of every pixel, so any pixel outside the
    // rectangle that was wrongly updated shows.
    const auto first = Pattern(w, h, 0), second = Pattern(w, h, 101);
    platform->Present(id, {first.data(), w, h}, {0, 0, w, h});
    // Read as x, y, width, height, as the loops below use it.
    const platform::Rect changed{10, 5, 20, 12};
    platform->Present(id, {second.data(), w, h}, changed);

    std::vector<std::uint32_t> expected = first;
    for (int y = changed.y; y < changed.y + changed.height; ++y)
        for (int x = changed.x; x < changed.x + changed.width; ++x)
            expected[y * w + x] = second[y * w + x];
    int width = 0, height = 0;
    auto shown = ClientPixels(hwnd, width, height);
    EXPECT_TRUE(Shows(shown, width, height, expected, w, h));

    // The desktop loses the contents; the window paints them again by itself.
    HDC dc = GetDC(hwnd);
    RECT all{0, 0, w, h};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(hwnd, dc);
    shown = ClientPixels(hwnd, width, height);
    ASSERT_FALSE(Shows(shown, width, height, expected, w, h));
    // Invalidates without erasing, and UpdateWindow delivers the paint at once, before the pixels
    // are read again.
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
    shown = ClientPixels(hwnd, width, height);
    EXPECT_TRUE(Shows(shown, width, height, expected, w, h));
}

TEST_F(Win32WindowTest, AtTwiceTheDpiEveryPixelIsATwoByTwoBlockAndTheMouseMapsBack) {
    constexpr int w = 160, h = 120;
    const WindowId id = Open("Scaled", w, h);
    HWND hwnd = Find(L"Scaled");
    ASSERT_NE(hwnd, nullptr);
    const auto frame = Pattern(w, h, 7);
    platform->Present(id, {frame.data(), w, h}, {0, 0, w, h});

    RECT suggested{};
    GetWindowRect(hwnd, &suggested);
    // Tells the window the dpi is now 192 on both axes and passes its current rectangle as the
    // suggestion. The backend must then double the client area to 320 x 240.
    SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(192, 192), reinterpret_cast<LPARAM>(&suggested));
    UpdateWindow(hwnd);
    int width = 0, height = 0;
    const auto shown = ClientPixels(hwnd, width, height);
    ASSERT_EQ(width, 2 * w);
    ASSERT_EQ(height, 2 * h);
    // Shown pixel (x, y) must be frame pixel (x / 2, y / 2); for example, (21, 41) shows frame
    // pixel (10, 20).
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            ASSERT_EQ(shown[y * width + x], frame[(y / 2) * w + x / 2]) << "at " << x << ", " << y;

    // Clears any events from the resize, so the next event is the press.
    Drain();
    // Client point (21, 41) at scale 2 maps back to layout point (10, 20) by rounding down.
    PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(21, 41));
    auto event = Next();
    ASSERT_TRUE(event);
    EXPECT_EQ(event->type, EventType::MouseDown);
    EXPECT_EQ(event->x, 10);
    EXPECT_EQ(event->y, 20);

    // 150 %: drawn 1:1 again.
    SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    RECT client{};
    GetClientRect(hwnd, &client);
    EXPECT_EQ(client.right, w);
    EXPECT_EQ(client.bottom, h);
}

// The dpi's whole multiple, at most 3, and smaller while the scaled client area would not fit
// in the work area.
TEST_F(Win32WindowTest, TheScaleIsAtMostThreeAndShrinksUntilTheWindowFitsTheWorkArea) {
    RECT area{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    const int workWidth = area.right - area.left, workHeight = area.bottom - area.top;
    // Room for three times 160 is needed, or the 300 % case itself would have to shrink.
    ASSERT_GE(workWidth, 3 * 160);
    struct Case {
        const char* title;
        int width, height;
        WORD dpi;
        int scale;
    };
    // 384 dpi would be 4 but stays 3. A width of workWidth / 2 + 1 at scale 2 is two pixels wider
    // than the work area, so it falls to 1. A height of workHeight / 3 + 1 at scale 3 is too tall,
    // while at scale 2 it fits.
    const Case cases[] = {
        {"At 200 %", 160, 120, 192, 2},
        {"At 300 %", 160, 120, 288, 3},
        {"At 400 %, three times", 160, 120, 384, 3},
        {"Twice as wide as the work area", workWidth / 2 + 1, 120, 192, 1},
        {"Three times taller than the work area", 160, workHeight / 3 + 1, 288, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const WindowId id = Open(c.title, c.width, c.height);
        // Widens byte by byte, which is right only for ASCII titles such as these.
        const std::wstring title(c.title, c.title + std::char_traits<char>::length(c.title));
        HWND hwnd = Find(title.c_str());
        ASSERT_NE(hwnd, nullptr);
        RECT suggested{};
        GetWindowRect(hwnd, &suggested);
        SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(c.dpi, c.dpi),
                     reinterpret_cast<LPARAM>(&suggested));
        RECT client{};
        GetClientRect(hwnd, &client);
        EXPECT_EQ(client.right, c.width * c.scale);
        EXPECT_EQ(client.bottom, c.height * c.scale);
        // Closes each window before the next case opens its own.
        platform->DestroyWindow(id);
    }
}

// Button, key and shift are compared only for the event types that carry them; other cases fill
// those fields with Left or 0.
struct MessageCase {
    const char* name;
    UINT message;
    WPARAM wParam;
    int x, y;
    EventType type;
    MouseButton button;
    int key;
    unsigned shift;
};

TEST_F(Win32WindowTest, WindowMessagesBecomeTheToolkitsEvents) {
    using namespace platform;
    const WindowId id = Open("Input", 200, 150);
    HWND hwnd = Find(L"Input");
    ASSERT_NE(hwnd, nullptr);
    // The pointer rests inside, so tracking its leaving adds nothing of its own.
    RECT window{};
    GetWindowRect(hwnd, &window);
    SetCursorPos((window.left + window.right) / 2, (window.top + window.bottom) / 2);
    Drain();

    // Shift comes from the message's key-state bits, so a right release with MK_LBUTTON reports
    // kLeftButton while the button is Right. Double-click messages arrive as MouseDown with
    // kDoubleClick. Key codes are the virtual keys as numbers: 37 left, 40 down, 100 keypad 4 and
    // 13 return.
    const MessageCase cases[] = {
        {"left press with shift", WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, 5, 6, EventType::MouseDown,
         MouseButton::Left, 0, kLeftButton | kShift},
        {"left release", WM_LBUTTONUP, 0, 5, 6, EventType::MouseUp, MouseButton::Left, 0, 0},
        {"left double click", WM_LBUTTONDBLCLK, MK_LBUTTON, 7, 8, EventType::MouseDown,
         MouseButton::Left, 0, kLeftButton | kDoubleClick},
        {"right press with ctrl", WM_RBUTTONDOWN, MK_RBUTTON | MK_CONTROL, 9, 10,
         EventType::MouseDown, MouseButton::Right, 0, kRightButton | kCtrl},
        {"right double click", WM_RBUTTONDBLCLK, MK_RBUTTON, 9, 10, EventType::MouseDown,
         MouseButton::Right, 0, kRightButton | kDoubleClick},
        {"right release, left still held", WM_RBUTTONUP, MK_LBUTTON, 9, 10, EventType::MouseUp,
         MouseButton::Right, 0, kLeftButton},
        {"middle press", WM_MBUTTONDOWN, MK_MBUTTON, 1, 2, EventType::MouseDown,
         MouseButton::Middle, 0, kMiddleButton},
        {"middle double click", WM_MBUTTONDBLCLK, MK_MBUTTON, 1, 2, EventType::MouseDown,
         MouseButton::Middle, 0, kMiddleButton | kDoubleClick},
        {"middle release", WM_MBUTTONUP, 0, 1, 2, EventType::MouseUp, MouseButton::Middle, 0, 0},
        {"drag out to the left", WM_MOUSEMOVE, MK_LBUTTON, -3, 140, EventType::MouseMove,
         MouseButton::Left, 0, kLeftButton},
        {"pointer leaves", WM_MOUSELEAVE, 0, 0, 0, EventType::MouseLeave, MouseButton::Left, 0, 0},
        {"left arrow", WM_KEYDOWN, VK_LEFT, 0, 0, EventType::KeyDown, MouseButton::Left, 37, 0},
        {"down arrow", WM_KEYDOWN, VK_DOWN, 0, 0, EventType::KeyDown, MouseButton::Left, 40, 0},
        {"keypad 4 with num lock", WM_KEYDOWN, VK_NUMPAD4, 0, 0, EventType::KeyDown,
         MouseButton::Left, 100, 0},
        {"return", WM_KEYDOWN, VK_RETURN, 0, 0, EventType::KeyDown, MouseButton::Left, 13, 0},
        {"close box or Alt+F4", WM_CLOSE, 0, 0, 0, EventType::CloseRequest, MouseButton::Left, 0,
         0},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The WORD cast packs -3 as the 16-bit value 0xFFFD, and the expected event is -3 again,
        // so the coordinate must be read back as signed.
        PostMessageW(hwnd, c.message, c.wParam,
                     MAKELPARAM(static_cast<WORD>(c.x), static_cast<WORD>(c.y)));
        auto event = Next();
        ASSERT_TRUE(event);
        EXPECT_EQ(event->type, c.type);
        EXPECT_EQ(event->window, id);
        // MouseLeave, key and close events are checked only for their type and window.
        if (c.type == EventType::MouseDown || c.type == EventType::MouseUp ||
            c.type == EventType::MouseMove) {
            EXPECT_EQ(event->x, c.x);
            EXPECT_EQ(event->y, c.y);
            EXPECT_EQ(event->shift, c.shift);
        }
        if (c.type == EventType::MouseDown || c.type == EventType::MouseUp) {
            EXPECT_EQ(event->button, c.button);
        }
        if (c.type == EventType::KeyDown) {
            EXPECT_EQ(event->key, c.key);
        }
    }
    EXPECT_TRUE(IsWindow(hwnd)) << "a close request leaves the closing to the toolkit";
}

// Inside the system's modal loops (moving a window, a session ending) messages are sent to the
// window procedure, not posted: they must still arrive as events.
TEST_F(Win32WindowTest, SentMessagesAndTheQuitMessageArriveAsEvents) {
    const WindowId id = Open("Sent", 100, 80);
    HWND hwnd = Find(L"Sent");
    ASSERT_NE(hwnd, nullptr);
    Drain();

    // The window procedure answers WM_CLOSE with 0 and leaves the window open. Passing the message
    // to DefWindowProc would destroy the window.
    EXPECT_EQ(SendMessageW(hwnd, WM_CLOSE, 0, 0), 0);
    auto event = Next();
    ASSERT_TRUE(event);
    EXPECT_EQ(event->type, EventType::CloseRequest);
    EXPECT_EQ(event->window, id);

    // Asked and then told about a session ending: the program ends once.
    EXPECT_EQ(SendMessageW(hwnd, WM_QUERYENDSESSION, 0, 0), TRUE);
    SendMessageW(hwnd, WM_ENDSESSION, TRUE, 0);
    event = Next();
    ASSERT_TRUE(event);
    EXPECT_EQ(event->type, EventType::Quit);
    EXPECT_EQ(event->window, 0);
    EXPECT_FALSE(platform->WaitEvent(platform->MonotonicMs() + 200));

    // WM_QUIT is posted to the thread, not to a window, and must still become a Quit event.
    PostQuitMessage(0);
    event = Next();
    ASSERT_TRUE(event);
    EXPECT_EQ(event->type, EventType::Quit);
}

TEST_F(Win32WindowTest, TheCursorSetForAWindowShowsOverItsClientArea) {
    const WindowId id = Open("Cursor", 200, 150);
    HWND hwnd = Find(L"Cursor");
    ASSERT_NE(hwnd, nullptr);
    RECT window{};
    GetWindowRect(hwnd, &window);
    SetCursorPos((window.left + window.right) / 2, (window.top + window.bottom) / 2);
    Drain();
    HCURSOR hand = LoadCursorW(nullptr, IDC_HAND), arrow = LoadCursorW(nullptr, IDC_ARROW);
    // At once for a pointer resting on the window, and again whenever the system asks.
    platform->SetCursor(id, platform::Cursor::Hand);
    EXPECT_EQ(GetCursor(), hand);
    // Replaces the cursor directly, as another window might do. The WM_SETCURSOR over the client
    // area that follows must bring the hand back.
    SetCursor(arrow);
    SendMessageW(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd),
                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), hand);
    platform->SetCursor(id, platform::Cursor::Arrow);
    EXPECT_EQ(GetCursor(), arrow);
}

// The system's move loop (a drag of the caption, or the keyboard's move) runs inside the
// dispatch of one message; the toolkit's deadlines still come due while it runs.
bool InMoveLoop() {
    // GUI_INMOVESIZE is set while this thread is inside the system's move or size loop.
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(GetCurrentThreadId(), &info) && (info.flags & GUI_INMOVESIZE) != 0;
}
// A thread timer, killed at its first call so it fires once. During a move, the window holding the
// capture gets Escape, which ends the move loop.
void CALLBACK EndMoveLoop(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    if (HWND moving = GetCapture()) PostMessageW(moving, WM_KEYDOWN, VK_ESCAPE, 0);
}

TEST_F(Win32WindowTest, DeadlinesComeDueWhileTheSystemMovesTheWindow) {
    const WindowId id = Open("Moving", 200, 150);
    HWND hwnd = Find(L"Moving");
    ASSERT_NE(hwnd, nullptr);
    const std::vector<std::uint32_t> frame(200 * 150, 0x123456);
    Drain();
    // The move loop begins when a later wait dispatches this message, and each wait below then
    // runs inside that loop.
    PostMessageW(hwnd, WM_SYSCOMMAND, SC_MOVE, 0);
    // Escape ends the move in a while, also when the wait below would not come back by itself.
    SetTimer(nullptr, 0, 1500, EndMoveLoop);
    // Each tick must return at its deadline from inside the modal loop. InMoveLoop being still
    // true shows the wait returned without the move ending, and the Present checks that painting
    // works meanwhile.
    for (int tick = 0; tick < 3; ++tick) {
        const std::uint64_t deadline = platform->MonotonicMs() + 100;
        while (platform->WaitEvent(deadline)) {}
        EXPECT_GE(platform->MonotonicMs(), deadline);
        ASSERT_TRUE(InMoveLoop()) << "tick " << tick << " came after the move had ended";
        platform->Present(id, {frame.data(), 200, 150},
                          {0, 0, 200, 150});  // the toolkit paints meanwhile
    }
    // Once the move ends, the wait goes on as before.
    while (InMoveLoop()) platform->WaitEvent(platform->MonotonicMs() + 50);
    // VK_LEFT arrives as key 37, as in the message test.
    PostMessageW(hwnd, WM_KEYDOWN, VK_LEFT, 0);
    auto event = Next();
    ASSERT_TRUE(event);
    EXPECT_EQ(event->key, 37);
}

TEST_F(Win32WindowTest, TheWaitEndsAtTheDeadlineAndNotBefore) {
    Open("Idle", 50, 50);
    Drain();
    const std::uint64_t deadline = platform->MonotonicMs() + 80;
    // With no event pending, the wait returns nothing and not before the deadline.
    EXPECT_FALSE(platform->WaitEvent(deadline));
    EXPECT_GE(platform->MonotonicMs(), deadline);
    // A deadline already past returns no event.
    EXPECT_FALSE(platform->WaitEvent(platform->MonotonicMs() - 1));
}

}  // namespace
