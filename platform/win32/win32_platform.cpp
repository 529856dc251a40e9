// Win32 windows shown by a DIB blit of their last frame; window messages turned into our events.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#define UNICODE  // the W forms of the system macros (IDC_ARROW and friends)
#include <windows.h>
#include <mmsystem.h>
#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <deque>
#include <map>
#include <optional>
#include <vector>

#include "platform/common/date_time.h"
#include "platform/common/geometry.h"
#include "platform/common/hidpi.h"
#include "platform/diagnostic.h"
#include "platform/win32/shell_paths.h"
#include "platform/win32/system_calls.h"
#include "platform/win32/win32_platform.h"

#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif

namespace platform {
namespace {

using common::ToLayoutPixel;

constexpr wchar_t kWindowClass[] = L"TavraWindow";
// Message boxes carry no icon on their caption, as the system's own do.
constexpr wchar_t kDialogClass[] = L"TavraDialog";
constexpr UINT kBaseDpi = 96;

std::wstring Wide(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(std::max(length, 0)), L'\0');
    if (length > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

// A function of user32 that only newer systems have; null where it is missing.
template <typename Function>
Function Optional(const char* name) {
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    FARPROC found = user32 ? GetProcAddress(user32, name) : nullptr;
    // Through the generic function type, which GCC accepts as a cast of any function pointer.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
}

// The dpi of a window's monitor where the system knows it (Windows 10 1607 on); 96 elsewhere.
// The pointer's type is the header's declaration, so its calling convention cannot be wrong.
UINT DpiOf(HWND window) {
    static const auto forWindow = Optional<decltype(&GetDpiForWindow)>("GetDpiForWindow");
    const UINT dpi = forWindow ? forWindow(window) : 0;
    return dpi ? dpi : kBaseDpi;
}

Rect ToRect(const RECT& r) { return {r.left, r.top, r.right - r.left, r.bottom - r.top}; }

// The work area (the screen less the taskbar) of a monitor; the primary one's without a monitor.
Rect WorkArea(HMONITOR monitor) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (monitor && GetMonitorInfoW(monitor, &info)) return ToRect(info.rcWork);
    RECT area{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    return ToRect(area);
}

// The outer size of a window whose client area is width × height at 96 dpi.
SIZE OuterSize(int width, int height, DWORD style, DWORD exStyle) {
    RECT rect{0, 0, width, height};
    AdjustWindowRectEx(&rect, style, FALSE, exStyle);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

// The outer size that gives a window a client area of width × height device pixels,
// measured on the window itself, whose frame is what the system draws at its current dpi.
SIZE FittingSize(HWND hwnd, int width, int height) {
    RECT outer{}, client{};
    GetWindowRect(hwnd, &outer);
    GetClientRect(hwnd, &client);
    return {width + (outer.right - outer.left) - client.right,
            height + (outer.bottom - outer.top) - client.bottom};
}

struct Win {
    class Win32Platform* platform = nullptr;
    WindowId id = 0;
    HWND hwnd = nullptr;
    WindowRole role = WindowRole::Main;
    HWND disabledOwner = nullptr;  // the window this dialog holds disabled while it is open
    DWORD style = 0, exStyle = 0;
    int width = 0, height = 0;         // client size in layout pixels
    int scale = 1;                     // device pixels per layout pixel, each way
    std::vector<std::uint32_t> frame;  // the last frame presented, black before the first
    HCURSOR cursor = nullptr;
    bool leaveWanted = false;  // the toolkit needs the pointer's leave
    bool trackingLeave = false;
};

LRESULT CALLBACK WindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

unsigned KeyboardModifiers() {
    unsigned bits = 0;
    if (GetKeyState(VK_SHIFT) < 0) bits |= kShift;
    if (GetKeyState(VK_MENU) < 0) bits |= kAlt;
    if (GetKeyState(VK_CONTROL) < 0) bits |= kCtrl;
    return bits;
}

unsigned HeldButtons() {
    unsigned bits = 0;
    if (GetKeyState(VK_LBUTTON) < 0) bits |= kLeftButton;
    if (GetKeyState(VK_RBUTTON) < 0) bits |= kRightButton;
    if (GetKeyState(VK_MBUTTON) < 0) bits |= kMiddleButton;
    return bits;
}

// The modifier and button bits of a mouse message; its wParam holds the buttons down once
// the message has happened, as the game's handlers expect.
unsigned MouseShift(WPARAM keys) {
    unsigned bits = 0;
    if (keys & MK_SHIFT) bits |= kShift;
    if (keys & MK_CONTROL) bits |= kCtrl;
    if (GetKeyState(VK_MENU) < 0) bits |= kAlt;
    if (keys & MK_LBUTTON) bits |= kLeftButton;
    if (keys & MK_RBUTTON) bits |= kRightButton;
    if (keys & MK_MBUTTON) bits |= kMiddleButton;
    return bits;
}

class Win32Platform final : public Platform {
public:
    explicit Win32Platform(HINSTANCE instance) : instance_(instance) {}

    ~Win32Platform() override {
        while (!windows_.empty()) DestroyWindow(windows_.rbegin()->first);
        UnregisterClassW(kWindowClass, instance_);
        UnregisterClassW(kDialogClass, instance_);
        if (pumpFiber_) DeleteFiber(pumpFiber_);
        if (convertedThread_) ConvertFiberToThread();
    }

    WindowId OpenWindow(const WindowRequest& request) override {
        auto win = std::make_unique<Win>();
        win->platform = this;
        win->id = nextId_;
        win->role = request.role;
        win->width = std::max(request.width, 1);
        win->height = std::max(request.height, 1);
        win->frame.assign(static_cast<std::size_t>(win->width) * win->height, 0);
        win->cursor = LoadCursorW(nullptr, IDC_ARROW);
        HWND owner = nullptr;
        if (request.role == WindowRole::Main) {
            // A narrow caption without buttons, never resized, still named in the taskbar; the
            // minimise bit (no button without a system menu) lets the taskbar minimise it.
            win->style = WS_OVERLAPPED | WS_CAPTION | WS_MINIMIZEBOX;
            win->exStyle = WS_EX_TOOLWINDOW | WS_EX_APPWINDOW;
        } else {
            win->style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
            win->exStyle = WS_EX_DLGMODALFRAME;
            if (const Win* ownerWin = Find(request.owner)) owner = ownerWin->hwnd;
        }
        const SIZE outer = OuterSize(win->width, win->height, win->style, win->exStyle);
        const POINT at = Placement(owner, outer);
        HWND hwnd = CreateWindowExW(win->exStyle,
                                    request.role == WindowRole::Main ? kWindowClass : kDialogClass,
                                    Wide(request.title).c_str(), win->style, at.x, at.y, outer.cx,
                                    outer.cy, owner, nullptr, instance_, win.get());
        if (!hwnd) return 0;
        // Only now is the monitor known; a window on a monitor of 200 % or more grows by N.
        win->scale = Scale(*win, DpiOf(hwnd), MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST));
        if (win->scale != 1) {
            const SIZE scaled =
                FittingSize(hwnd, win->width * win->scale, win->height * win->scale);
            const POINT centred = Placement(owner, scaled);
            SetWindowPos(hwnd, nullptr, centred.x, centred.y, scaled.cx, scaled.cy,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        }
        if (owner) {
            // Modal as the system's own boxes are: the owner takes no input until this closes.
            EnableWindow(owner, FALSE);
            win->disabledOwner = owner;
        }
        const WindowId id = nextId_++;
        windows_[id] = std::move(win);
        ShowWindow(hwnd, SW_SHOWNORMAL);
        UpdateWindow(hwnd);
        SetForegroundWindow(hwnd);
        return id;
    }

    void DestroyWindow(WindowId window) override {
        auto found = windows_.find(window);
        if (found == windows_.end()) return;
        Win& win = *found->second;
        // Enabled first, so that the system hands the activation back to the owner.
        if (win.disabledOwner) EnableWindow(win.disabledOwner, TRUE);
        ::DestroyWindow(win.hwnd);
        windows_.erase(found);
        std::erase_if(pending_, [&](const Event& event) { return event.window == window; });
    }

    void Present(WindowId window, FrameView frame, Rect changed) override {
        Win* win = Find(window);
        if (!win || !frame.pixels) return;
        const Rect part = common::ClipToFrame(changed, std::min(frame.width, win->width),
                                              std::min(frame.height, win->height));
        if (common::IsEmpty(part)) return;
        const int left = part.x, top = part.y, right = part.x + part.width,
                  bottom = part.y + part.height;
        for (int y = top; y < bottom; ++y) {
            const std::uint32_t* from = frame.pixels + static_cast<std::ptrdiff_t>(y) * frame.width;
            std::copy(from + left, from + right,
                      win->frame.begin() + static_cast<std::ptrdiff_t>(y) * win->width + left);
        }
        if (HDC dc = GetDC(win->hwnd)) {
            Blit(*win, dc, left, top, right, bottom);
            ReleaseDC(win->hwnd, dc);
        }
    }

    void WatchPointerLeave(WindowId window, bool wanted) override {
        Win* win = Find(window);
        if (!win) return;
        win->leaveWanted = wanted;
        TrackLeave(*win, wanted);
    }

    void SetCursor(WindowId window, Cursor cursor) override {
        Win* win = Find(window);
        if (!win) return;
        win->cursor = LoadCursorW(nullptr, cursor == Cursor::Hand ? IDC_HAND : IDC_ARROW);
        // WM_SETCURSOR sets it from the next move on; a pointer resting on the window gets it now.
        POINT point{};
        if (GetCapture() == win->hwnd ||
            (GetCursorPos(&point) && WindowFromPoint(point) == win->hwnd))
            ::SetCursor(win->cursor);
    }

    // The messages are pumped on a fiber of their own. When the system runs a modal loop of its
    // own (a window moved by its caption, a menu), the window procedure switches back to the
    // toolkit from inside it whenever an event or the deadline is due, so timers keep ticking
    // and windows keep painting while the loop goes on, as they do for the system's own timers.
    std::optional<Event> WaitEvent(std::optional<std::uint64_t> deadlineMs) override {
        if (auto event = TakePending()) return event;
        deadline_ = deadlineMs;
        if (!StartPump()) {
            Pump(false);  // no fibers: the same loop, blocked while a modal loop runs
        } else {
            pumping_ = true;
            SwitchToFiber(pumpFiber_);
        }
        return TakePending();
    }

    std::uint64_t MonotonicMs() override { return GetTickCount64(); }

    double LocalDateTime() override {
        SYSTEMTIME now{};
        GetLocalTime(&now);
        return common::DateTimeOf({now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                                   now.wSecond, now.wMilliseconds});
    }

    void PlayWave(std::string_view name, std::span<const std::uint8_t>) override {
        // The player finds the WAVE resource by name in this executable and cuts off any sound
        // still playing; without SND_NODEFAULT an unknown name plays the system's default sound.
        const std::string resource(name);
        win32::Calls().playSound(resource.c_str(), GetModuleHandleW(nullptr),
                                 SND_RESOURCE | SND_ASYNC);
    }

    bool OpenAddress(const std::string& address) override {
        const Win* main = MainWindow();
        const std::string file = win32::ShellName(address);
        const std::intptr_t result = win32::Calls().shellExecute(
            main ? main->hwnd : nullptr, "open", file.c_str(), "", "", SW_SHOWNORMAL);
        // The shell's codes up to 32 are errors (32 itself is a missing DLL).
        return result > 32;
    }

    std::string ShippedFileAddress(const std::string& name) override {
        return win32::ShippedFilePath(name);
    }

    // The window procedure's work, by what each message is about; the system's own handling
    // for what none of them answers.
    LRESULT Handle(Win& win, UINT message, WPARAM wParam, LPARAM lParam) {
        std::optional<LRESULT> answer;
        switch (message) {
            case WM_CLOSE:
            case WM_QUERYENDSESSION:
            case WM_ENDSESSION: answer = OnSession(win, message, wParam); break;
            case WM_ERASEBKGND: return 1;  // the frame covers every pixel
            case WM_PAINT: Paint(win); return 0;
            case WM_SETCURSOR:
                if (LOWORD(lParam) == HTCLIENT) {
                    ::SetCursor(win.cursor);
                    return TRUE;
                }
                break;
            case WM_LBUTTONDOWN:
            case WM_LBUTTONDBLCLK:
            case WM_RBUTTONDOWN:
            case WM_RBUTTONDBLCLK:
            case WM_MBUTTONDOWN:
            case WM_MBUTTONDBLCLK:
            case WM_LBUTTONUP:
            case WM_RBUTTONUP:
            case WM_MBUTTONUP:
            case WM_MOUSEMOVE:
            case WM_MOUSELEAVE: OnMouse(win, message, wParam, lParam); return 0;
            case WM_KEYDOWN:
            case WM_SYSKEYDOWN: answer = OnKey(win, message, wParam); break;
            case WM_ENTERSIZEMOVE:
            case WM_ENTERMENULOOP:
            case WM_EXITSIZEMOVE:
            case WM_EXITMENULOOP:
            case WM_TIMER: answer = OnModalLoop(win, message, wParam); break;
            case WM_DPICHANGED: OnDpiChanged(win, wParam, lParam); return 0;
            default: break;
        }
        return answer ? *answer : DefWindowProcW(win.hwnd, message, wParam, lParam);
    }

    bool Register(std::string& error) {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.style = CS_DBLCLKS;  // double clicks arrive as WM_xBUTTONDBLCLK
        windowClass.lpfnWndProc = WindowProcedure;
        windowClass.hInstance = instance_;
        windowClass.hIcon = LoadIconW(instance_, L"MAINICON");
        if (!windowClass.hIcon) windowClass.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
        windowClass.hIconSm = static_cast<HICON>(
            LoadImageW(instance_, L"MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                       GetSystemMetrics(SM_CYSMICON), LR_SHARED));
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.lpszClassName = kWindowClass;
        if (RegisterClassExW(&windowClass)) {
            windowClass.hIcon = windowClass.hIconSm = nullptr;
            windowClass.lpszClassName = kDialogClass;
            if (RegisterClassExW(&windowClass)) return true;
        }
        error = "cannot register the window classes (error " + std::to_string(GetLastError()) + ")";
        return false;
    }

private:
    static constexpr UINT_PTR kModalTimer = 1;

    // The system watches for the pointer leaving the window only while asked: Wine watches by
    // polling the pointer many times a second. A pointer already outside is reported at once.
    static void TrackLeave(Win& win, bool on) {
        if (on == win.trackingLeave) return;
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE | (on ? 0u : TME_CANCEL), win.hwnd,
                              0};
        win.trackingLeave = TrackMouseEvent(&track) != FALSE && on;
    }

    // The desktop closing the window, or the session ending.
    std::optional<LRESULT> OnSession(const Win& win, UINT message, WPARAM wParam) {
        switch (message) {
            case WM_CLOSE: Push(EventType::CloseRequest, win.id); return 0;
            case WM_QUERYENDSESSION: PushQuit(); return TRUE;
            default:  // WM_ENDSESSION
                if (wParam) PushQuit();
                return 0;
        }
    }

    // Contents the system lost come back from the last frame.
    static void Paint(const Win& win) {
        PAINTSTRUCT paint;
        if (HDC dc = BeginPaint(win.hwnd, &paint)) {
            const Rect r =
                common::ClipToFrame(common::CoveringLayoutRect(ToRect(paint.rcPaint), win.scale),
                                    win.width, win.height);
            Blit(win, dc, r.x, r.y, r.x + r.width, r.y + r.height);
            EndPaint(win.hwnd, &paint);
        }
    }

    void OnMouse(Win& win, UINT message, WPARAM wParam, LPARAM lParam) {
        switch (message) {
            case WM_MOUSEMOVE:
                if (win.leaveWanted) TrackLeave(win, true);
                PushMouse(win, EventType::MouseMove, MouseButton::Left, wParam, lParam, false);
                return;
            case WM_MOUSELEAVE:
                win.trackingLeave = false;
                Push(EventType::MouseLeave, win.id);
                return;
            case WM_LBUTTONUP:
            case WM_RBUTTONUP:
            case WM_MBUTTONUP:
                if (!(wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) && GetCapture() == win.hwnd)
                    ReleaseCapture();
                PushMouse(win, EventType::MouseUp, ButtonOf(message), wParam, lParam, false);
                return;
            default:
                // Every press is a press; the second of a double click also carries the mark.
                if (GetCapture() != win.hwnd) SetCapture(win.hwnd);
                PushMouse(win, EventType::MouseDown, ButtonOf(message), wParam, lParam,
                          message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK ||
                              message == WM_MBUTTONDBLCLK);
                return;
        }
    }

    std::optional<LRESULT> OnKey(const Win& win, UINT message, WPARAM wParam) {
        Event event;
        event.type = EventType::KeyDown;
        event.window = win.id;
        event.key = static_cast<int>(wParam);
        event.shift = KeyboardModifiers() | HeldButtons();
        pending_.push_back(event);
        if (message == WM_KEYDOWN) return 0;
        return std::nullopt;  // the system keeps Alt+F4 and its other Alt keys
    }

    // The system's own modal loops (a window moved by its caption, a menu): the timer that keeps
    // the toolkit going inside them.
    std::optional<LRESULT> OnModalLoop(Win& win, UINT message, WPARAM wParam) {
        switch (message) {
            case WM_ENTERSIZEMOVE:
            case WM_ENTERMENULOOP:
                ++modalLoops_;
                ArmModalTimer(win);
                return std::nullopt;
            case WM_EXITSIZEMOVE:
            case WM_EXITMENULOOP:
                modalLoops_ = std::max(modalLoops_ - 1, 0);
                KillTimer(win.hwnd, kModalTimer);
                return std::nullopt;
            default:  // WM_TIMER
                if (wParam != kModalTimer) return std::nullopt;
                // Only while the toolkit waits: messages its own calls send are handled on its
                // fiber.
                if (modalLoops_ > 0 && pumping_ && (!pending_.empty() || DeadlinePassed()))
                    ToToolkit();
                if (modalLoops_ > 0) ArmModalTimer(win);
                return 0;
        }
    }

    // Moved to a monitor of another dpi: the window takes that monitor's scale.
    static void OnDpiChanged(Win& win, WPARAM wParam, LPARAM lParam) {
        const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
        win.scale =
            Scale(win, HIWORD(wParam), MonitorFromRect(suggested, MONITOR_DEFAULTTONEAREST));
        const SIZE outer = FittingSize(win.hwnd, win.width * win.scale, win.height * win.scale);
        SetWindowPos(win.hwnd, nullptr, suggested->left, suggested->top, outer.cx, outer.cy,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        InvalidateRect(win.hwnd, nullptr, FALSE);
    }

    std::optional<Event> TakePending() {
        if (pending_.empty()) return std::nullopt;
        const Event event = pending_.front();
        pending_.pop_front();
        return event;
    }
    bool DeadlinePassed() { return deadline_ && MonotonicMs() >= *deadline_; }

    // Dispatches messages until an event is due, or none is left and the deadline has come. On
    // the pump fiber it then hands control to the toolkit, and carries on from here when the
    // toolkit waits again.
    void Pump(bool onFiber) {
        for (;;) {
            MSG message;
            if (pending_.empty() && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                if (message.message == WM_QUIT) {
                    PushQuit();
                } else {
                    TranslateMessage(&message);
                    DispatchMessageW(&message);
                }
                continue;
            }
            if (!pending_.empty() || DeadlinePassed()) {
                if (!onFiber) return;
                ToToolkit();
                continue;
            }
            DWORD timeout = INFINITE;
            if (deadline_) {
                const std::uint64_t now = MonotonicMs();
                timeout = now >= *deadline_ ? 0
                                            : static_cast<DWORD>(std::min<std::uint64_t>(
                                                  *deadline_ - now, INFINITE - 1));
            }
            // Sleeps until input, a sent message or the deadline: an idle game never wakes.
            MsgWaitForMultipleObjectsEx(0, nullptr, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        }
    }
    void ToToolkit() {
        pumping_ = false;
        SwitchToFiber(toolkitFiber_);
    }
    static VOID CALLBACK PumpMain(LPVOID self) { static_cast<Win32Platform*>(self)->Pump(true); }

    bool StartPump() {
        if (pumpFiber_) return true;
        // A thread that is a fiber already belongs to a scheme of someone else's: no fibers then.
        if (IsThreadAFiber()) return false;
        toolkitFiber_ = ConvertThreadToFiber(nullptr);
        convertedThread_ = toolkitFiber_ != nullptr;
        if (toolkitFiber_) pumpFiber_ = CreateFiber(0, PumpMain, this);
        return pumpFiber_ != nullptr;
    }

    // Inside a modal loop only the system's timers run: one wakes the pump when the deadline
    // comes, and often enough to pass on events that arrive meanwhile.
    void ArmModalTimer(const Win& win) {
        std::uint64_t wait = 50;
        if (deadline_)
            wait = std::min<std::uint64_t>(wait, *deadline_ - std::min(MonotonicMs(), *deadline_));
        SetTimer(win.hwnd, kModalTimer,
                 static_cast<UINT>(std::max<std::uint64_t>(wait, USER_TIMER_MINIMUM)), nullptr);
    }

    Win* Find(WindowId id) const {
        auto found = windows_.find(id);
        return found == windows_.end() ? nullptr : found->second.get();
    }
    const Win* MainWindow() const {
        for (const auto& [id, win] : windows_)
            if (win->role == WindowRole::Main) return win.get();
        return nullptr;
    }

    // Dialogs centred over their owner, the main window centred on the primary monitor's work
    // area; each kept inside the work area of its monitor.
    static POINT Placement(HWND owner, SIZE outer) {
        RECT ownerRect{};
        const bool owned = owner && GetWindowRect(owner, &ownerRect);
        const Rect area = WorkArea(owned ? MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST)
                                         : MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY));
        const common::Point at =
            common::CentreOver(owned ? ToRect(ownerRect) : area, outer.cx, outer.cy, area);
        return {at.x, at.y};
    }

    // The window's scale at a monitor's dpi, as large as fits that monitor's work area.
    static int Scale(const Win& win, UINT dpi, HMONITOR monitor) {
        const Rect area = WorkArea(monitor);
        return common::ChooseScale(common::ScaleForDpi(dpi), win.width, win.height, area.width,
                                   area.height);
    }

    static MouseButton ButtonOf(UINT message) {
        switch (message) {
            case WM_RBUTTONDOWN:
            case WM_RBUTTONUP:
            case WM_RBUTTONDBLCLK: return MouseButton::Right;
            case WM_MBUTTONDOWN:
            case WM_MBUTTONUP:
            case WM_MBUTTONDBLCLK: return MouseButton::Middle;
            default: return MouseButton::Left;
        }
    }

    void Push(EventType type, WindowId window) {
        Event event;
        event.type = type;
        event.window = window;
        pending_.push_back(event);
    }
    void PushQuit() {
        // One is enough: the session's messages may come several times.
        for (const Event& event : pending_)
            if (event.type == EventType::Quit) return;
        Push(EventType::Quit, 0);
    }
    void PushMouse(const Win& win, EventType type, MouseButton button, WPARAM keys, LPARAM position,
                   bool doubleClick) {
        Event event;
        event.type = type;
        event.window = win.id;
        event.x = ToLayoutPixel(GET_X_LPARAM(position), win.scale);
        event.y = ToLayoutPixel(GET_Y_LPARAM(position), win.scale);
        event.button = button;
        event.shift = MouseShift(keys) | (doubleClick ? kDoubleClick : 0u);
        pending_.push_back(event);
    }

    // Sends layout rectangle [left, right) × [top, bottom) of the last frame to a device context.
    static void Blit(const Win& win, HDC dc, int left, int top, int right, int bottom) {
        if (right <= left || bottom <= top) return;
        // A top-down DIB of just the rows needed, so no source row offset is ever involved.
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = win.width;
        info.bmiHeader.biHeight = -(bottom - top);
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        const std::uint32_t* rows = win.frame.data() + static_cast<std::ptrdiff_t>(top) * win.width;
        const int s = win.scale;
        SetStretchBltMode(dc, COLORONCOLOR);  // whole multiples: each pixel an exact square
        StretchDIBits(dc, left * s, top * s, (right - left) * s, (bottom - top) * s, left, 0,
                      right - left, bottom - top, rows, &info, DIB_RGB_COLORS, SRCCOPY);
    }

    HINSTANCE instance_;
    std::map<WindowId, std::unique_ptr<Win>> windows_;
    std::deque<Event>
        pending_;  // filled by the window procedure, also inside the system's modal loops
    WindowId nextId_ = 1;
    std::optional<std::uint64_t> deadline_;  // of the toolkit's current wait
    LPVOID toolkitFiber_ = nullptr;
    LPVOID pumpFiber_ = nullptr;  // pumps messages, also inside the system's modal loops
    bool convertedThread_ = false;
    bool pumping_ = false;  // the pump fiber runs: the toolkit waits in WaitEvent
    int modalLoops_ = 0;
};

LRESULT CALLBACK WindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* win = static_cast<Win*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        win->hwnd = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(win));
    } else if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    }
    auto* win = reinterpret_cast<Win*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!win) return DefWindowProcW(hwnd, message, wParam, lParam);
    return win->platform->Handle(*win, message, wParam, lParam);
}

}  // namespace

void ShowWin32Fatal(const std::string& reason) {
    Diagnose(reason);
    // The box belongs to no window: the game's are gone by now, or were never made.
    MessageBoxW(nullptr, Wide(reason).c_str(), L"Tavra",
                MB_OK | MB_ICONERROR | MB_SETFOREGROUND | MB_TASKMODAL);
}

std::unique_ptr<Platform> CreateWin32Platform(std::string& error) {
    auto platform = std::make_unique<Win32Platform>(GetModuleHandleW(nullptr));
    if (!platform->Register(error)) return nullptr;
    return platform;
}

}  // namespace platform
