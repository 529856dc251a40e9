// SDL2 windows presented through their window surfaces, SDL events turned into ours.
#include "platform/sdl/sdl_platform.h"

#include <SDL.h>

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

#include "platform/common/app_id.h"
#include "platform/common/geometry.h"
#include "platform/common/scale_frame.h"
#include "platform/desktop_opener.h"
#include "platform/shipped_files.h"
#include "platform/display_choice.h"
#include "platform/posix_time.h"
#include "platform/sdl/key_map.h"
#include "platform/sdl/scale.h"
#include "platform/sound/sdl_audio.h"
#include "platform/sdl/x11_errors.h"
#include "platform/sdl/x11_window.h"

namespace platform {
namespace {

struct WindowDestroy {
    void operator()(SDL_Window* window) const { sdl::DestroyWindow(window); }
};
using WindowHandle = std::unique_ptr<SDL_Window, WindowDestroy>;

struct CursorFree {
    void operator()(SDL_Cursor* cursor) const { SDL_FreeCursor(cursor); }
};
using CursorHandle = std::unique_ptr<SDL_Cursor, CursorFree>;

struct SurfaceFree {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};

// Quits SDL last, after every window, cursor and device held beside it is gone; not at all
// while a thread is still stuck inside SDL's audio, which the process's exit ends instead.
struct SdlSession {
    SdlSession() = default;
    ~SdlSession() {
        if (!audioStuck) SDL_Quit();
    }
    SdlSession(const SdlSession&) = delete;
    SdlSession& operator=(const SdlSession&) = delete;
    bool audioStuck = false;
};

using common::kApplicationId;
// The renderer behind the window surface on Wayland.
constexpr const char* kWaylandFramebuffer = "1";

std::string OneLine(const char* text) {
    std::string line = text && *text ? text : "unknown error";
    std::replace(line.begin(), line.end(), '\n', ' ');
    return line;
}

class SdlPlatform final : public Platform {
public:
    SdlPlatform(std::vector<std::string> ownVariables, bool deepColour)
        : ownVariables_(std::move(ownVariables)),
          rendererFlag_(deepColour ? SDL_WINDOW_OPENGL : 0) {
        openFailedEvent_ = SDL_RegisterEvents(1);
    }

    ~SdlPlatform() override {
        // Released in this order before the session quits SDL; the opener's watcher posts
        // SDL events, so it stops first.
        opener_.reset();
        if (audio_ && !audio_->Stop(std::chrono::milliseconds(500))) session_.audioStuck = true;
        audio_.reset();
        SDL_SetCursor(SDL_GetDefaultCursor());
        arrow_.reset();
        hand_.reset();
        windows_.clear();
    }

    WindowId OpenWindow(const WindowRequest& request) override {
        const bool dialog = request.role == WindowRole::Dialog;
        // A normal window, so that taskbars and Alt-Tab list it; on Wayland the compositor's
        // output scale reaches the window surface instead of a blurred enlargement.
        const Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI | rendererFlag_;
        int x = SDL_WINDOWPOS_CENTERED;
        int y = SDL_WINDOWPOS_CENTERED;
        SDL_Window* owner = dialog ? Find(request.owner) : nullptr;
        const int scale = scale_.value_or(1);
        if (owner) {
            if (const auto at = Placement(owner, SDL_GetWindowDisplayIndex(owner),
                                          request.width * scale, request.height * scale)) {
                x = at->x;
                y = at->y;
            }
        }
        WindowHandle window(SDL_CreateWindow(request.title.c_str(), x, y, request.width * scale,
                                             request.height * scale, flags));
        if (!window) return 0;
        if (!scale_) {
            // The first window tells which desktop this is; every window after it has its scale.
            scale_ = DesktopScale(window.get(), request);
            if (*scale_ > 1)
                SDL_SetWindowSize(window.get(), request.width * *scale_, request.height * *scale_);
        }
        if (!owner) {
            // Centred on its display, inside the work area: a window larger than the work area
            // sits at its top-left, so that the caption and the controls nearest it stay on the
            // screen.
            int width = 0, height = 0, atX = 0, atY = 0;
            SDL_GetWindowSize(window.get(), &width, &height);
            SDL_GetWindowPosition(window.get(), &atX, &atY);
            const auto at =
                Placement(nullptr, SDL_GetWindowDisplayIndex(window.get()), width, height);
            if (at && (at->x != atX || at->y != atY))
                SDL_SetWindowPosition(window.get(), at->x, at->y);
        }
        sdl::ForbidMaximise(window.get(), !dialog);

        if (request.icon.pixels && request.icon.width > 0 && request.icon.height > 0) {
            // SDL copies the icon, so pointing at the caller's pixels is enough.
            std::unique_ptr<SDL_Surface, SurfaceFree> icon(SDL_CreateRGBSurfaceWithFormatFrom(
                const_cast<std::uint32_t*>(request.icon.pixels), request.icon.width,
                request.icon.height, 32, request.icon.width * 4, SDL_PIXELFORMAT_ARGB8888));
            if (icon) SDL_SetWindowIcon(window.get(), icon.get());
        }
        if (owner) SDL_SetWindowModalFor(window.get(), owner);
        // The main window may wait longer: nothing shows yet, while a box keeps the main window
        // waiting.
        const auto bound = std::chrono::milliseconds(dialog ? 1000 : 5000);
        // Once the window is mapped SDL_ShowWindow only marks it shown and, with no window
        // manager, focuses it; a map still pending is marked from SDL's event queue later.
        if (sdl::MapWindow(window.get(), bound) != sdl::MapResult::Pending)
            SDL_ShowWindow(window.get());
        if (dialog) SDL_RaiseWindow(window.get());

        const WindowId id = nextId_++;
        bySdlId_[SDL_GetWindowID(window.get())] = id;
        layoutWidth_[id] = request.width;
        windows_[id] = std::move(window);
        if (!dialog) mainWindow_ = id;
        return id;
    }

    void DestroyWindow(WindowId window) override {
        auto found = windows_.find(window);
        if (found == windows_.end()) return;
        bySdlId_.erase(SDL_GetWindowID(found->second.get()));
        layoutWidth_.erase(window);
        kept_.erase(window);
        lent_.erase(window);
        windows_.erase(found);
        if (window == mainWindow_) mainWindow_ = 0;
        if (boxKey_ && boxKey_->event.window == window) boxKey_.reset();
        if (!windows_.empty()) {
            focusUntil_ = SDL_GetTicks64() + kFocusWaitMs;
            HandOverFocus();
        }
    }

    void Present(WindowId window, FrameView frame, Rect changed) override {
        SDL_Window* target = Find(window);
        if (!target || !frame.pixels) return;
        // Fetched every time: SDL hands out a new surface when the old one became invalid.
        SDL_Surface* surface = SDL_GetWindowSurface(target);
        if (!surface) {
            // A game that cannot show itself ends, rather than running on unseen.
            if (failure_.empty()) failure_ = "cannot draw the window: " + OneLine(SDL_GetError());
            return;
        }
        if (!driverKeepsPixels_) {
            KeptFrame& kept = kept_[window];
            if (frame.pixels != kept.pixels.data()) Keep(kept, frame, changed);
            // A surface made anew (Wayland makes one at every configure) starts black: all of the
            // frame goes onto it.
            if (surface != kept.drawnOn) changed = {0, 0, frame.width, frame.height};
            kept.drawnOn = surface;
        }
        // A HiDPI surface holds each layout pixel as a scale x scale block.
        const int scale = std::max(1, surface->w / std::max(frame.width, 1));
        // Only the changed rectangle is converted and sent to the server.
        const Rect shown = common::ClipToFrame(changed, std::min(frame.width, surface->w / scale),
                                               std::min(frame.height, surface->h / scale));
        if (common::IsEmpty(shown)) return;
        const int left = shown.x, top = shown.y, right = shown.x + shown.width,
                  bottom = shown.y + shown.height;
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
        auto* dest = static_cast<Uint8*>(surface->pixels) +
                     static_cast<std::ptrdiff_t>(top) * scale * surface->pitch +
                     left * scale * surface->format->BytesPerPixel;
        const Uint32 format = surface->format->format;
        if (frame.pixels == surface->pixels) {
            // Painted in place (LendFrame): the surface already holds the frame.
        } else if (scale > 1 &&
                   (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888)) {
            common::ScaleFrame(frame, {left, top, right - left, bottom - top}, scale,
                               static_cast<std::uint32_t*>(surface->pixels), surface->pitch);
        } else if (scale > 1) {
            const int width = (right - left) * scale, height = (bottom - top) * scale;
            scaled_.resize(static_cast<std::size_t>(width) * height);
            const FrameView part{
                frame.pixels + static_cast<std::ptrdiff_t>(top) * frame.width + left, frame.width,
                bottom - top};
            // ScaleFrame reads the part through the frame's own row length.
            common::ScaleFrame(part, {0, 0, right - left, bottom - top}, scale, scaled_.data(),
                               width * 4);
            SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_RGB888, scaled_.data(), width * 4,
                              format, dest, surface->pitch);
        } else {
            const auto* source =
                frame.pixels + static_cast<std::ptrdiff_t>(top) * frame.width + left;
            SDL_ConvertPixels(right - left, bottom - top, SDL_PIXELFORMAT_RGB888, source,
                              frame.width * 4, format, dest, surface->pitch);
        }
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        const SDL_Rect area{left * scale, top * scale, (right - left) * scale,
                            (bottom - top) * scale};
        SDL_UpdateWindowSurfaceRects(target, &area, 1);
    }

    std::optional<FrameTarget> LendFrame(WindowId window) override {
        // Only X11 keeps a surface's pixels for the next frame; the surface must hold layout
        // pixels one for one, in the toolkit's own layout.
        if (!driverKeepsPixels_) return std::nullopt;
        SDL_Window* target = Find(window);
        if (!target) return std::nullopt;
        const auto layout = layoutWidth_.find(window);
        SDL_Surface* surface = SDL_GetWindowSurface(target);
        if (!surface || layout == layoutWidth_.end() || surface->w != layout->second ||
            SDL_MUSTLOCK(surface) || surface->format->format != SDL_PIXELFORMAT_RGB888 ||
            surface->pitch != surface->w * 4)
            return std::nullopt;
        SDL_Surface*& last = lent_[window];
        const bool fresh = surface != last;
        last = surface;
        return FrameTarget{static_cast<std::uint32_t*>(surface->pixels), surface->w, surface->h,
                           fresh};
    }

    void SetCursor(WindowId, Cursor cursor) override {
        // SDL has one cursor for all its windows; the pointer is over one of them at a time.
        CursorHandle& handle = cursor == Cursor::Hand ? hand_ : arrow_;
        if (!handle) {
            handle.reset(SDL_CreateSystemCursor(cursor == Cursor::Hand ? SDL_SYSTEM_CURSOR_HAND
                                                                       : SDL_SYSTEM_CURSOR_ARROW));
        }
        if (handle && SDL_GetCursor() != handle.get()) SDL_SetCursor(handle.get());
    }

    std::optional<Event> WaitEvent(std::optional<std::uint64_t> callerDeadline) override {
        for (;;) {
            if (!failure_.empty()) return Event{EventType::Failed};
            HandOverFocus();
            if (boxKey_ && SDL_GetTicks64() >= boxKey_->until) {
                const Event answer = boxKey_->event;  // a release that never came
                boxKey_.reset();
                return ToLayout(answer);
            }
            std::optional<std::uint64_t> deadlineMs = callerDeadline;
            if (focusUntil_) {
                const std::uint64_t check = SDL_GetTicks64() + kFocusCheckMs;
                if (!deadlineMs || check < *deadlineMs) deadlineMs = check;
            }
            if (boxKey_ && (!deadlineMs || boxKey_->until < *deadlineMs))
                deadlineMs = boxKey_->until;
            SDL_Event sdlEvent;
            int got = 0;
            if (!deadlineMs) {
                got = SDL_WaitEvent(&sdlEvent);
                if (!got) {
                    SDL_Delay(10);  // an event queue in trouble must not spin the CPU
                    continue;
                }
            } else {
                const std::uint64_t now = SDL_GetTicks64();
                if (now >= *deadlineMs) {
                    got = SDL_PollEvent(&sdlEvent);
                    if (!got && deadlineMs == callerDeadline) return std::nullopt;
                    if (!got) continue;
                } else {
                    const auto wait = std::min<std::uint64_t>(*deadlineMs - now, INT_MAX);
                    got = SDL_WaitEventTimeout(&sdlEvent, static_cast<int>(wait));
                    if (!got) continue;
                }
            }
            if (auto event = Translate(sdlEvent)) return ToLayout(*event);
        }
    }

    std::uint64_t MonotonicMs() override { return SDL_GetTicks64(); }

    double LocalDateTime() override { return PosixLocalDateTime(); }

    void PlayWave(std::string_view name, std::span<const std::uint8_t> wave) override {
        if (!audio_) audio_ = std::make_unique<sound::WavePlayer>();
        audio_->Play(name, wave);
    }

    bool OpenAddress(const std::string& address) override {
        if (!opener_) {
            // The verdict comes from the opener's watcher thread; SDL's queue carries it over.
            opener_ = std::make_unique<DesktopOpener>(
                [type = openFailedEvent_](bool succeeded) {
                    if (succeeded || type == static_cast<Uint32>(-1)) return;
                    SDL_Event event{};
                    event.type = type;
                    SDL_PushEvent(&event);
                },
                DesktopOpener::kGrace, ownVariables_);
        }
        return opener_->Open(address);
    }

    std::string ShippedFileAddress(const std::string& name) override {
        return platform::ShippedFileAddress(name);
    }

    std::string Failure() const override { return failure_; }

private:
    // The keyboard goes back to the window below a box that closed, the latest one still open,
    // once no key is held: a key that closed the box is released first, so that the window
    // below never sees it. A key the server holds for good (a tool that died between press and
    // release) would repeat into it for good: past the wait the window takes the keyboard only
    // when pressed.
    static constexpr std::uint64_t kFocusWaitMs = 1000, kFocusCheckMs = 20;
    void HandOverFocus() {
        if (!focusUntil_) return;
        SDL_Window* below = windows_.empty() ? nullptr : windows_.rbegin()->second.get();
        if (below == nullptr || SDL_GetTicks64() >= *focusUntil_) {
            focusUntil_.reset();
            return;
        }
        if (sdl::KeyHeld(below)) return;
        sdl::TakeFocus(below);
        focusUntil_.reset();
    }

    // Where no window manager does it, a press gives the keyboard to the window that takes input:
    // the latest box while one is open, wherever the press was (the windows below it refuse
    // input), else the main window; not while the server holds a key, which would repeat into it.
    void KeyboardOnPress() {
        if (windows_.empty()) return;
        SDL_Window* taker = windows_.rbegin()->second.get();
        if (SDL_GetKeyboardFocus() != taker && !sdl::KeyHeld(taker)) sdl::TakeFocus(taker);
    }

    // The key's modifiers with Num Lock as the server had it at the press, for the keypad's
    // keys, whose meaning it decides: another program may have switched it (numlockx) while the
    // game had the keyboard, which SDL does not see. SDL's own state is brought in line too.
    Uint16 WithServerNumLock(const SDL_Keysym& key) {
        const std::optional<bool> on = std::exchange(numLockAtPress_, std::nullopt);
        const bool keypad = (key.sym >= SDLK_KP_1 && key.sym <= SDLK_KP_9) || key.sym == SDLK_KP_0;
        if (!keypad || !on) return key.mod;
        SDL_SetModState(static_cast<SDL_Keymod>(*on ? (SDL_GetModState() | KMOD_NUM)
                                                    : (SDL_GetModState() & ~KMOD_NUM)));
        return *on ? (key.mod | KMOD_NUM) : (key.mod & ~KMOD_NUM);
    }

    // 1 on Wayland, where the compositor's output scale reaches the surface by itself; on X11 the
    // desktop's own setting: GDK_SCALE, else Xft.dpi, as large as fits the screen.
    static int DesktopScale(SDL_Window* window, const WindowRequest& request) {
        if (std::string_view(SDL_GetCurrentVideoDriver()) != "x11") return 1;
        sdl::ScaleSettings settings;
        const char* gdk = std::getenv("GDK_SCALE");
        if (gdk && *gdk) settings.gdkScale = gdk;
        settings.xftDpi = sdl::X11XftDpi(window);
        SDL_Rect usable{};
        if (SDL_GetDisplayUsableBounds(std::max(SDL_GetWindowDisplayIndex(window), 0), &usable) !=
            0)
            usable = {};
        return sdl::ChooseScale(settings, request.width, request.height, usable.w, usable.h);
    }

    // Where a window of width × height (in the window's units) on `display` goes: centred over
    // its owner, or without one over the display, and inside the display's work area. Nothing
    // where neither is known.
    static std::optional<common::Point> Placement(SDL_Window* owner, int display, int width,
                                                  int height) {
        SDL_Rect usable{};
        if (display < 0 || SDL_GetDisplayUsableBounds(display, &usable) != 0) usable = {};
        Rect around{};
        if (owner) {
            SDL_GetWindowPosition(owner, &around.x, &around.y);
            SDL_GetWindowSize(owner, &around.width, &around.height);
        } else {
            SDL_Rect bounds{};
            if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0) return std::nullopt;
            around = {bounds.x, bounds.y, bounds.w, bounds.h};
        }
        return common::CentreOver(around, width, height, {usable.x, usable.y, usable.w, usable.h});
    }

    struct KeptFrame {
        std::vector<std::uint32_t> pixels;
        int width = 0, height = 0;
        SDL_Surface* drawnOn = nullptr;
    };

    static void Keep(KeptFrame& kept, FrameView frame, Rect changed) {
        if (kept.width != frame.width || kept.height != frame.height) {
            kept.pixels.assign(static_cast<std::size_t>(frame.width) * frame.height, 0);
            kept.width = frame.width;
            kept.height = frame.height;
            changed = {0, 0, frame.width, frame.height};
        }
        const Rect part = common::ClipToFrame(changed, frame.width, frame.height);
        for (int y = part.y; y < part.y + part.height; ++y) {
            const std::size_t at = static_cast<std::size_t>(y) * frame.width + part.x;
            std::copy_n(frame.pixels + at, part.width,
                        kept.pixels.begin() + static_cast<std::ptrdiff_t>(at));
        }
    }

    // Shows the last frame again; where the surface was made anew, draws it there first.
    void Repaint(WindowId window) {
        SDL_Window* target = Find(window);
        if (!target) return;
        const auto kept = kept_.find(window);
        if (kept != kept_.end() && !kept->second.pixels.empty() &&
            SDL_GetWindowSurface(target) != kept->second.drawnOn) {
            const KeptFrame& frame = kept->second;
            Present(window, {frame.pixels.data(), frame.width, frame.height},
                    {0, 0, frame.width, frame.height});
            return;
        }
        // The window surface still holds the last frame: show it again.
        SDL_UpdateWindowSurface(target);
    }

    // Mouse positions in the window's units back to layout pixels, which is what hit-testing uses.
    Event ToLayout(Event event) const {
        if (event.type != EventType::MouseDown && event.type != EventType::MouseUp &&
            event.type != EventType::MouseMove)
            return event;
        const SDL_Window* target = Find(event.window);
        const auto layout = layoutWidth_.find(event.window);
        if (!target || layout == layoutWidth_.end() || layout->second <= 0) return event;
        int width = 0, height = 0;
        SDL_GetWindowSize(const_cast<SDL_Window*>(target), &width, &height);
        const int scale = std::max(1, width / layout->second);
        event.x = common::ToLayoutPixel(event.x, scale);
        event.y = common::ToLayoutPixel(event.y, scale);
        return event;
    }

    SDL_Window* Find(WindowId id) const {
        auto found = windows_.find(id);
        return found == windows_.end() ? nullptr : found->second.get();
    }

    std::optional<WindowId> Known(Uint32 sdlId) const {
        auto found = bySdlId_.find(sdlId);
        if (found == bySdlId_.end()) return std::nullopt;
        return found->second;
    }

    // The window whose X window this is now. Asked at the time of the event, not remembered from
    // the window's creation: SDL replaces the X window under an SDL window when a renderer needs
    // one of another kind (deep colour), and the old one's destruction is no one's doing.
    std::optional<WindowId> ByX11Window(unsigned long xwindow) const {
        if (xwindow == 0) return std::nullopt;
        for (const auto& [id, window] : windows_)
            if (sdl::X11Window(window.get()) == xwindow) return id;
        return std::nullopt;
    }

    // The one place where SDL events become ours; nothing for events of no interest.
    std::optional<Event> Translate(const SDL_Event& in) {
        if (in.type == openFailedEvent_) return Event{EventType::OpenFailed};
        switch (in.type) {
            case SDL_QUIT: return Event{EventType::Quit};  // signals and session end
            case SDL_SYSWMEVENT:
                // A key press's lock state comes just before SDL's own event for it.
                if (const auto numLock = sdl::NumLockAtKeyPress(in)) {
                    numLockAtPress_ = numLock;
                    return std::nullopt;
                }
                return FromDestruction(in);
            case SDL_WINDOWEVENT: return FromWindowEvent(in.window);
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: return FromButton(in.button);
            case SDL_MOUSEMOTION: return FromMotion(in.motion);
            case SDL_KEYDOWN: return FromKeyDown(in.key);
            case SDL_KEYUP: return FromKeyUp(in.key);
            default: return std::nullopt;
        }
    }

    // Another client destroyed one of our windows: without its main window the program ends; a
    // box that is gone counts as closed.
    std::optional<Event> FromDestruction(const SDL_Event& in) const {
        const auto destroyed = ByX11Window(sdl::DestroyedX11Window(in));
        if (!destroyed) return std::nullopt;
        if (*destroyed == mainWindow_) return Event{EventType::Quit};
        return Event{EventType::CloseRequest, *destroyed};
    }

    std::optional<Event> FromWindowEvent(const SDL_WindowEvent& in) {
        const auto window = Known(in.windowID);
        if (!window) return std::nullopt;
        switch (in.event) {
            case SDL_WINDOWEVENT_CLOSE: return Event{EventType::CloseRequest, *window};
            case SDL_WINDOWEVENT_LEAVE: return Event{EventType::MouseLeave, *window};
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SIZE_CHANGED: Repaint(*window); return std::nullopt;
            default: return std::nullopt;
        }
    }

    std::optional<Event> FromButton(const SDL_MouseButtonEvent& in) {
        const auto window = Known(in.windowID);
        const auto button = sdl::ButtonOf(in.button);
        if (!window || !button) return std::nullopt;
        const bool down = in.type == SDL_MOUSEBUTTONDOWN;
        if (down) KeyboardOnPress();
        // The buttons held once this event has happened, as the game's handlers expect.
        const Uint32 mask = SDL_BUTTON(in.button);
        heldButtons_ = down ? (heldButtons_ | mask) : (heldButtons_ & ~mask);
        Event out{down ? EventType::MouseDown : EventType::MouseUp, *window, in.x, in.y, *button};
        out.shift = sdl::ModifierBits(SDL_GetModState()) | sdl::ButtonBits(heldButtons_);
        if (down && in.clicks >= 2 && in.clicks % 2 == 0) out.shift |= kDoubleClick;
        return out;
    }

    std::optional<Event> FromMotion(SDL_MouseMotionEvent motion) {
        const auto window = Known(motion.windowID);
        if (!window) return std::nullopt;
        // Only the latest of consecutive moves matters for a redraw.
        SDL_Event next;
        while (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
               next.type == SDL_MOUSEMOTION && next.motion.windowID == motion.windowID &&
               SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_MOUSEMOTION, SDL_MOUSEMOTION) == 1) {
            motion = next.motion;
        }
        heldButtons_ = motion.state;
        Event out{EventType::MouseMove, *window, motion.x, motion.y};
        out.shift = sdl::ModifierBits(SDL_GetModState()) | sdl::ButtonBits(motion.state);
        return out;
    }

    std::optional<Event> FromKeyDown(const SDL_KeyboardEvent& in) {
        const auto window = Known(in.windowID);
        if (!window) return std::nullopt;
        const Uint16 mod = WithServerNumLock(in.keysym);
        const int key = sdl::VirtualKey(in.keysym.sym, mod);
        if (key == 0) return std::nullopt;
        Event out{EventType::KeyDown, *window};
        out.key = key;
        out.shift = sdl::ModifierBits(mod) | sdl::ButtonBits(heldButtons_);
        if (*window != mainWindow_ && IsBoxAnswer(key)) {
            // Held back until the key is released (or a while has passed), so that the release
            // reaches the box that got the press: a box gone by then would leave a tool that
            // presses and releases into a given window (xdotool key --window) unable to release
            // it, and the server would repeat the key into the window below for good. Repeats
            // answer nothing.
            if (in.repeat == 0)
                boxKey_ = HeldBoxKey{out, in.keysym.scancode, SDL_GetTicks64() + kBoxKeyWaitMs};
            return std::nullopt;
        }
        return out;
    }

    // The release of a key held back for a box answers it.
    std::optional<Event> FromKeyUp(const SDL_KeyboardEvent& in) {
        const auto window = Known(in.windowID);
        if (!boxKey_ || !window || *window != boxKey_->event.window ||
            in.keysym.scancode != boxKey_->scancode)
            return std::nullopt;
        const Event answer = boxKey_->event;
        boxKey_.reset();
        return answer;
    }

    SdlSession session_;  // first member: destroyed last
    std::map<WindowId, WindowHandle> windows_;
    std::map<Uint32, WindowId> bySdlId_;
    std::map<WindowId, int> layoutWidth_;
    std::optional<int> scale_;
    // Only X11 keeps a window surface's pixels whatever happens to the window; on the other
    // drivers this backend keeps a copy of each frame to repaint from.
    const bool driverKeepsPixels_ = std::string_view(SDL_GetCurrentVideoDriver()) == "x11";
    std::map<WindowId, KeptFrame> kept_;
    std::map<WindowId, SDL_Surface*> lent_;  // the surface last lent to each window
    std::vector<std::uint32_t> scaled_;
    std::string failure_;  // why the game cannot go on; empty while it can
    WindowId nextId_ = 1;
    WindowId mainWindow_ = 0;
    Uint32 heldButtons_ = 0;
    // A key that answers a box, pressed there and waiting for its release.
    static constexpr std::uint64_t kBoxKeyWaitMs = 500;
    static bool IsBoxAnswer(int key) { return key == 13 || key == 27 || key == 32; }
    struct HeldBoxKey {
        Event event;
        SDL_Scancode scancode;
        std::uint64_t until;
    };
    std::optional<HeldBoxKey> boxKey_;
    std::optional<std::uint64_t> focusUntil_;  // the keyboard to hand over until then
    std::optional<bool> numLockAtPress_;       // from the server, for the key event that follows
    CursorHandle arrow_;
    CursorHandle hand_;
    std::unique_ptr<sound::WavePlayer> audio_;
    std::unique_ptr<DesktopOpener> opener_;
    Uint32 openFailedEvent_ = static_cast<Uint32>(-1);
    std::vector<std::string> ownVariables_;  // set by the game for itself, not for the opener
    // Where frames go through a renderer (deep colour), each window is made for it from the
    // start: SDL would otherwise replace the X window at the first frame, dropping what was set
    // on it (the Motif hints, the owner of a box) and showing the new one with an unbounded wait.
    const Uint32 rendererFlag_;
};

}  // namespace

namespace {

// While SDL connects to the display a quit signal ends the program at once: nothing is there
// to save yet, and a server that never answers would otherwise hold it for good.
void QuitWhileConnecting(int) { _exit(0); }

// Handles SIGINT and SIGTERM with QuitWhileConnecting while alive, then puts back SDL's own
// handlers, which turn them into SDL_QUIT once the event loop runs.
class QuitSignalsWhileConnecting {
public:
    QuitSignalsWhileConnecting() {
        struct sigaction quit {};
        quit.sa_handler = QuitWhileConnecting;
        sigemptyset(&quit.sa_mask);
        for (std::size_t i = 0; i < std::size(kSignals); ++i)
            sigaction(kSignals[i], &quit, &saved_[i]);
    }
    ~QuitSignalsWhileConnecting() {
        for (std::size_t i = 0; i < std::size(kSignals); ++i)
            sigaction(kSignals[i], &saved_[i], nullptr);
    }
    QuitSignalsWhileConnecting(const QuitSignalsWhileConnecting&) = delete;
    QuitSignalsWhileConnecting& operator=(const QuitSignalsWhileConnecting&) = delete;

private:
    static constexpr int kSignals[] = {SIGINT, SIGTERM};
    struct sigaction saved_[std::size(kSignals)]{};
};

// Once SDL's handlers turn quit signals into SDL_QUIT, an X server that stops answering would
// hold the game in its wait, or in its goodbyes to that server, for as long as it stays stopped.
// A quit signal also sets a bound: past it, the game ends by itself. Whole seconds (alarm), and
// one less than the 3 s promised to the player, so that the end itself fits in them too.
constexpr unsigned kQuitBoundSeconds = 2;
struct sigaction g_sdlQuit[2]{};  // SDL's own handlers for SIGINT and SIGTERM

void EndAtTheBound(int) { _exit(0); }

void QuitWithinBound(int signal) {
    alarm(kQuitBoundSeconds);
    const struct sigaction& sdl = g_sdlQuit[signal == SIGINT ? 0 : 1];
    if (sdl.sa_handler != SIG_DFL && sdl.sa_handler != SIG_IGN) sdl.sa_handler(signal);
}

// Puts QuitWithinBound before SDL's quit handlers, once SDL has set them.
void BoundTheQuitSignals() {
    struct sigaction bound {};
    bound.sa_handler = EndAtTheBound;
    sigemptyset(&bound.sa_mask);
    sigaction(SIGALRM, &bound, nullptr);
    const int signals[] = {SIGINT, SIGTERM};
    for (int i = 0; i < 2; ++i) {
        struct sigaction current {};
        sigaction(signals[i], nullptr, &current);
        // SDL keeps a handler it finds set; a signal ignored by whoever started the game stays so.
        if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler == SIG_IGN ||
            current.sa_handler == SIG_DFL || current.sa_handler == QuitWithinBound)
            continue;
        g_sdlQuit[i] = current;
        struct sigaction quit = current;
        quit.sa_handler = QuitWithinBound;
        sigaction(signals[i], &quit, nullptr);
    }
}

// What the game relies on, whatever its starter left set: a closed stderr (a pager that was
// quit) must not end it at its first diagnostic line, and the opener's exit status must reach
// it rather than be discarded by the kernel.
void ResetInheritedSignals() {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &action, nullptr);
    action.sa_handler = SIG_DFL;
    sigaction(SIGCHLD, &action, nullptr);
}

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// The displays the environment names, as a player would look for them in a message.
std::string NamedDisplays() {
    std::string named;
    if (IsSet("WAYLAND_DISPLAY"))
        named = std::string("the Wayland display \"") + std::getenv("WAYLAND_DISPLAY") + "\"";
    if (IsSet("DISPLAY"))
        named += (named.empty() ? "" : " or ") + std::string("the X display \"") +
                 std::getenv("DISPLAY") + "\"";
    return named.empty() ? "the display" : named;
}

}  // namespace

SdlStartupEnvironment::SdlStartupEnvironment() {
    if (const char* value = std::getenv("XCOMPOSEFILE")) saved_ = value;
    setenv("XCOMPOSEFILE", "/dev/null", 1);
}

SdlStartupEnvironment::~SdlStartupEnvironment() {
    if (saved_) {
        setenv("XCOMPOSEFILE", saved_->c_str(), 1);
    } else {
        unsetenv("XCOMPOSEFILE");
    }
}

namespace {

// How SDL is to behave for this game, set before it starts.
void SetGameHints() {
    // The framebuffer goes to the window surface as it is, never through OpenGL.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // One CloseRequest per close: no extra SDL_QUIT when the last window is closed.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // A puzzle must not keep the screen awake nor switch the desktop's compositor off.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // A click that activates a window is also a click in it.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
}

// The desktop entry's id names the window, so that docks and compositors find its icon. Returns
// the variables set here: programs the opener starts get the environment the game was started
// with.
std::vector<std::string> NameTheWindows() {
    std::vector<std::string> ownVariables;
    for (const char* name : {"SDL_VIDEO_WAYLAND_WMCLASS", "SDL_VIDEO_X11_WMCLASS"}) {
        if (std::getenv(name) != nullptr) continue;
        setenv(name, kApplicationId, 0);
        ownVariables.emplace_back(name);
    }
    return ownVariables;
}

// Starts SDL's events and video on the chosen driver; the reason when it cannot.
std::optional<std::string> Connect() {
    // Set before SDL connects, so that SDL hands errors on to it and puts it back when it
    // disconnects: the errors of the last requests arrive then.
    sdl::TolerateLateWindowErrors();
    // SDL sets its quit-signal handlers with the event loop, before it connects to the display.
    if (SDL_Init(SDL_INIT_EVENTS) != 0) return "cannot start SDL: " + OneLine(SDL_GetError());
    int connected;
    {
        QuitSignalsWhileConnecting quitAtOnce;
        connected = SDL_InitSubSystem(SDL_INIT_VIDEO);
    }
    BoundTheQuitSignals();
    if (connected != 0) return "cannot open " + NamedDisplays() + ": " + OneLine(SDL_GetError());
    // With no display SDL falls back to drivers that show nothing; a player would see a game
    // that never appears, so only take them when they were asked for by name.
    const std::string_view driver = SDL_GetCurrentVideoDriver();
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") &&
        (requested == nullptr ||
         std::string_view(requested).find(driver) == std::string_view::npos))
        return "cannot open " + NamedDisplays() + ": no X11 or Wayland display answered";
    return std::nullopt;
}

enum class Drawing { Surface, DeepColour, Impossible };

// How frames reach the connected display's windows.
Drawing HowToDraw() {
    // A server with a colour map (8-bit PseudoColor) gives windows no surface SDL can fill: the
    // window would stay black.
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && !SDL_ISPIXELFORMAT_INDEXED(mode.format) &&
        SDL_BITSPERPIXEL(mode.format) >= 15)
        return Drawing::Surface;
    // SDL names no format for deep colour (30 bits a pixel) and its own window surfaces fail
    // there; a renderer's texture takes the frames instead, 8 bits a channel as everywhere.
    if (std::string_view(SDL_GetCurrentVideoDriver()) == "x11" &&
        mode.format == SDL_PIXELFORMAT_UNKNOWN && sdl::DeepColourScreen())
        return Drawing::DeepColour;
    return Drawing::Impossible;
}

}  // namespace

std::unique_ptr<Platform> CreateSdlPlatform(std::string& error) {
    ResetInheritedSignals();
    SetGameHints();
    // Without any display to talk to, say so in one line before SDL's drivers try each their
    // own way (and print their own complaints). Only the chosen driver is tried: Wayland's
    // library would print its own complaint about a display nobody asked for.
    const DisplayChoice display = ChooseDisplay(ProcessDisplayEnvironment());
    if (display.driver.empty()) {
        error = display.error;
        return nullptr;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, display.driver.c_str());
    std::vector<std::string> ownVariables = NameTheWindows();
    if (auto failure = Connect()) {
        error = *failure;
        SDL_Quit();
        return nullptr;
    }
    const Drawing drawing = HowToDraw();
    if (drawing == Drawing::Impossible) {
        error = "cannot draw on " + NamedDisplays() +
                ": it offers no true-colour visual of 15 bits per pixel or more";
        SDL_Quit();
        return nullptr;
    }
    const std::string_view driver = SDL_GetCurrentVideoDriver();
    if (drawing == Drawing::DeepColour) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "1");
    if (driver == "x11") sdl::WatchWindowDestruction();
    // SDL's Wayland driver has no window surface of its own: it lends one from a renderer.
    if (driver == "wayland") SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, kWaylandFramebuffer);
    return std::make_unique<SdlPlatform>(std::move(ownVariables), drawing == Drawing::DeepColour);
}

}  // namespace platform
