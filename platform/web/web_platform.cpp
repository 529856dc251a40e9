// The browser backend: windows are canvases in the page (message boxes framed over the main one),
// fitted to the viewport by the page's side (web_library.js); keys come through emscripten's html5
// callbacks, mouse, touch and pen through the page's pointer events, sound through Web Audio.
//
// Implements every call: canvases for windows, the page's pointer and key events, the page's
// clocks, the WAVE bytes decoded and played through Web Audio (the name only labels), and
// addresses opened in a new tab (a blocked pop-up is a refusal). Lacks: taking the page away
// with the main window (a page cannot close itself: it says the game has ended), the icon of a
// WindowRequest (the site's icon stands instead), and Failure (nothing here fails for good).
//
// The toolkit's loop waits for events the way a desktop program does. Built with ASYNCIFY, that
// wait unwinds to the browser until an input callback or the timer of the next deadline wakes it:
// an idle page runs nothing at all.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "media/wave.h"
#include "platform/common/date_time.h"
#include "platform/common/geometry.h"
#include "platform/common/double_click.h"
#include "platform/desktop_platform.h"
#include "platform/diagnostic.h"

// The page's side, in web_library.js.
extern "C" {
void JsInit();
void JsOpenWindow(int id, int dialog, int width, int height, const char* title);
void JsDescribeDialog(int id, const char* text, int error);
void JsDestroyWindow(int id);
void JsPresent(int id, const unsigned char* rgba, int x, int y, int width, int height);
void JsSetCursor(int id, int hand);
void JsSleep(int ms);
void JsWake();
void JsUnlockAudio();
void JsPlay(const char* name, const float* samples, int channels, int frames, int rate);
int JsOpenAddress(const char* address);
double JsLocalEpochMs();
}

namespace platform {

// Nothing in the page to set up before the backend starts.
struct DesktopStartup::Changes {};
DesktopStartup::DesktopStartup() = default;
DesktopStartup::~DesktopStartup() = default;

namespace {

class WebPlatform : public Platform {
public:
    WebPlatform() {
        // The page fits the windows to the viewport and picks the canvases' scale itself.
        JsInit();
        emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, false, OnKey);
    }

    WindowId OpenWindow(const WindowRequest& request) override {
        if (request.width <= 0 || request.height <= 0) return 0;
        const WindowId id = next_++;
        const bool dialog = request.role == WindowRole::Dialog;
        JsOpenWindow(id, dialog, request.width, request.height, request.title.c_str());
        if (dialog) JsDescribeDialog(id, request.dialogText.c_str(), request.dialogErrorIcon);
        windows_[id] = {request.role, request.width, request.height};
        order_.push_back(id);
        return id;
    }

    void DestroyWindow(WindowId window) override {
        auto it = windows_.find(window);
        if (it == windows_.end()) return;
        JsDestroyWindow(window);
        windows_.erase(it);
        std::erase(order_, window);
        std::erase_if(queue_, [window](const Event& e) { return e.window == window; });
    }

    void Present(WindowId window, FrameView frame, Rect changed) override {
        if (windows_.count(window) == 0 || frame.pixels == nullptr) return;
        const Rect part = common::ClipToFrame(changed, frame.width, frame.height);
        if (common::IsEmpty(part)) return;
        const int left = part.x, top = part.y, right = part.x + part.width,
                  bottom = part.y + part.height;
        const int w = part.width, h = part.height;
        // Written whole below: grown without clearing.
        const std::size_t size = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
        if (size > rgbaSize_) {
            rgba_.reset(new std::uint32_t[size]);
            rgbaSize_ = size;
        }
        // 0x00RRGGBB to the bytes R, G, B, 255: one word a pixel (wasm is little-endian).
        std::uint32_t* out = rgba_.get();
        for (int y = top; y < bottom; ++y) {
            const std::uint32_t* row = frame.pixels + static_cast<std::ptrdiff_t>(y) * frame.width;
            for (int x = left; x < right; ++x) {
                const std::uint32_t p = row[x];
                *out++ = 0xFF000000u | ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
            }
        }
        JsPresent(window, reinterpret_cast<const unsigned char*>(rgba_.get()), left, top, w, h);
    }

    void SetCursor(WindowId window, Cursor cursor) override {
        JsSetCursor(window, cursor == Cursor::Hand);
    }

    std::optional<Event> WaitEvent(std::optional<std::uint64_t> deadlineMs) override {
        while (true) {
            if (!queue_.empty()) {
                Event e = queue_.front();
                queue_.pop_front();
                return e;
            }
            const std::uint64_t now = MonotonicMs();
            if (deadlineMs && *deadlineMs <= now) return std::nullopt;
            JsSleep(deadlineMs ? static_cast<int>(*deadlineMs - now) : -1);
        }
    }

    std::uint64_t MonotonicMs() override {
        return static_cast<std::uint64_t>(emscripten_get_now());
    }

    double LocalDateTime() override {
        return common::DateTimeOf(static_cast<std::int64_t>(JsLocalEpochMs()), 0);
    }

    void PlayWave(std::string_view name, std::span<const std::uint8_t> wave) override {
        auto found = sounds_.find(wave.data());
        if (found == sounds_.end()) {
            Sound sound;
            if (auto info = media::ParseWave(wave)) {
                sound.samples = media::DecodeSamples(*info);
                sound.channels = info->channels;
                sound.rate = info->sampleRate;
            }
            found = sounds_.emplace(wave.data(), std::move(sound)).first;
        }
        const Sound& sound = found->second;
        if (sound.samples.empty() || sound.channels <= 0) return;
        const std::string label(name);
        JsPlay(label.c_str(), sound.samples.data(), sound.channels,
               static_cast<int>(sound.samples.size() / static_cast<std::size_t>(sound.channels)),
               sound.rate);
    }

    bool OpenAddress(const std::string& address) override {
        return JsOpenAddress(address.c_str()) != 0;
    }

    // The site's files sit beside its page; the browser resolves the name against the page's
    // own address, wherever the site is served from.
    std::string ShippedFileAddress(const std::string& name) override { return name; }

private:
    struct Window {
        WindowRole role;
        int width, height;
    };
    struct Sound {
        std::vector<float> samples;
        int channels = 0;
        int rate = 0;
    };

    void Post(const Event& e) {
        queue_.push_back(e);
        JsWake();
    }

    // Keys go to the newest window, as the focus would on a desktop: a message box while one
    // is open.
    static EM_BOOL OnKey(int, const EmscriptenKeyboardEvent* in, void* data) {
        auto* self = static_cast<WebPlatform*>(data);
        if (self->order_.empty() || in->keyCode == 0) return EM_FALSE;
        JsUnlockAudio();
        Event e;
        e.type = EventType::KeyDown;
        e.window = self->order_.back();
        // The page's key codes are the desktop's virtual-key numbers, keypad included: its
        // digits with Num Lock on, the arrows printed under them with it off.
        e.key = static_cast<int>(in->keyCode);
        e.shift = Modifiers(in->shiftKey, in->altKey, in->ctrlKey) | self->held_;
        self->Post(e);
        // The arrows, paging keys and space move tiles, not the page.
        return in->keyCode == 32 || (in->keyCode >= 33 && in->keyCode <= 40) ? EM_TRUE : EM_FALSE;
    }

public:
    // A pointer event from the page, in the window's layout pixels: kind 0 press, 1 release,
    // 2 move, 3 leave; button 0 left, 1 middle, 2 right; buttons the page's mask of those held.
    // `finger`: 0 for a mouse; for touch and pen, the layout pixels one CSS pixel spans.
    void Pointer(WindowId window, int kind, int button, unsigned buttons, int x, int y,
                 unsigned mods, double finger) {
        if (windows_.count(window) == 0) return;
        Event e;
        e.window = window;
        e.x = x;
        e.y = y;
        held_ = ButtonBits(buttons);
        mods = Modifiers((mods & 1) != 0, (mods & 2) != 0, (mods & 4) != 0);
        switch (kind) {
            case 0:
            case 1:
                if (button < 0 || button > 2) return;
                e.type = kind == 0 ? EventType::MouseDown : EventType::MouseUp;
                e.button = button == 0   ? MouseButton::Left
                           : button == 1 ? MouseButton::Middle
                                         : MouseButton::Right;
                e.shift = mods | held_;
                if (e.type == EventType::MouseDown &&
                    doubleClick_.Press(window, button, x, y, MonotonicMs(), Slop(finger)))
                    e.shift |= kDoubleClick;
                break;
            case 2:
                // Only the latest of consecutive moves matters for a redraw.
                if (!queue_.empty() && queue_.back().type == EventType::MouseMove &&
                    queue_.back().window == window)
                    queue_.pop_back();
                e.type = EventType::MouseMove;
                e.shift = mods | held_;
                break;
            default: e.type = EventType::MouseLeave; break;
        }
        Post(e);
    }

    // The close button of a message box's frame.
    void Close(WindowId window) {
        if (windows_.count(window) == 0) return;
        Event e;
        e.type = EventType::CloseRequest;
        e.window = window;
        Post(e);
    }

private:
    // A finger's double-tap distance is in CSS pixels, as its size on the screen is: in layout
    // pixels it grows where the page shrinks the game to fit.
    static int Slop(double finger) {
        if (!(finger > 0)) return common::DoubleClickRule::kSlop;
        return static_cast<int>(std::lround(common::DoubleClickRule::kFingerSlop * finger));
    }
    static unsigned Modifiers(bool shift, bool alt, bool ctrl) {
        return (shift ? kShift : 0u) | (alt ? kAlt : 0u) | (ctrl ? kCtrl : 0u);
    }
    // The page's buttons mask: 1 left, 2 right, 4 middle.
    static unsigned ButtonBits(unsigned buttons) {
        return ((buttons & 1) != 0 ? kLeftButton : 0u) | ((buttons & 2) != 0 ? kRightButton : 0u) |
               ((buttons & 4) != 0 ? kMiddleButton : 0u);
    }

public:
    static WebPlatform*& Application() {
        static WebPlatform* instance = nullptr;
        return instance;
    }

    void Register() { Application() = this; }
    ~WebPlatform() override {
        if (Application() == this) Application() = nullptr;
    }

private:
    std::map<WindowId, Window> windows_;
    std::vector<WindowId> order_;  // open windows, oldest first
    std::deque<Event> queue_;
    std::unique_ptr<std::uint32_t[]> rgba_;
    std::size_t rgbaSize_ = 0;
    std::map<const std::uint8_t*, Sound> sounds_;
    common::DoubleClickRule doubleClick_;
    unsigned held_ = 0;
    WindowId next_ = 1;
};

}  // namespace

}  // namespace platform

// The page's way in: pointer events and the boxes' close buttons.
extern "C" {
EMSCRIPTEN_KEEPALIVE void TavraPointer(int window, int kind, int button, int buttons, int x, int y,
                                       int mods, double finger) {
    if (auto* self = platform::WebPlatform::Application())
        self->Pointer(static_cast<platform::WindowId>(window), kind, button,
                      static_cast<unsigned>(buttons), x, y, static_cast<unsigned>(mods), finger);
}
EMSCRIPTEN_KEEPALIVE void TavraClose(int window) {
    if (auto* self = platform::WebPlatform::Application())
        self->Close(static_cast<platform::WindowId>(window));
}
}

namespace platform {

std::unique_ptr<Platform> CreateDesktopPlatform(std::string&) {
    auto platform = std::make_unique<WebPlatform>();
    platform->Register();
    return platform;
}

// stderr, the browser's console: the page keeps its last line and shows it when the program ends
// with a failure (index.html, onExit).
void ShowFatal(const std::string& reason) { Diagnose(reason); }

}  // namespace platform
