// The browser backend: windows are canvases in the page (message boxes framed over the main one),
// input comes through emscripten's html5 callbacks, sound through Web Audio.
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
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "media/wave.h"
#include "platform/common/date_time.h"
#include "platform/common/geometry.h"
#include "platform/common/hidpi.h"
#include "platform/desktop_platform.h"
#include "platform/web/double_click.h"

namespace {

// The page's side is JavaScript, which clang-format would mangle as if it were C++.
// clang-format off

// The device pixels per CSS pixel, whole ones.
EM_JS(int, JsDeviceScale, (), { return Math.floor(window.devicePixelRatio || 1); });

// The page's side: one object holding the windows, the sleeper's wake-up and the sound.
EM_JS(void, JsInit, (int scale), {
    const T = Module.tavra = {windows: {}, wakeUp: null, timer: 0, audio: null, source: null,
                              buffers: {}, sounds: [], opened: []};
    T.scale = scale;
    T.wake = function() {
        if (!T.wakeUp) return;
        clearTimeout(T.timer);
        const wakeUp = T.wakeUp;
        T.wakeUp = null;
        wakeUp();
    };
});

EM_JS(void, JsOpenWindow, (int id, int owner, int dialog, int width, int height, const char* title),
{
    const T = Module.tavra;
    const scale = T.scale;
    const desk = document.getElementById('desk');
    const canvas = document.createElement('canvas');
    canvas.id = 'window' + id;
    canvas.width = width * scale;
    canvas.height = height * scale;
    canvas.style.width = width + 'px';
    canvas.style.height = height + 'px';
    canvas.addEventListener('contextmenu', function(e) { e.preventDefault(); });
    const ctx = canvas.getContext('2d', {alpha: false});
    ctx.imageSmoothingEnabled = false;
    const w = {canvas: canvas, ctx: ctx, scale: scale, element: canvas, dialog: !!dialog};
    if (scale > 1) {
        w.off = document.createElement('canvas');
        w.off.width = width;
        w.off.height = height;
        w.offCtx = w.off.getContext('2d', {alpha: false});
    }
    const text = UTF8ToString(title);
    if (dialog) {
        // The frame a desktop would draw round a message box: caption and close button.
        const frame = document.createElement('div');
        frame.className = 'dialog';
        frame.id = 'dialog' + id;
        frame.setAttribute('role', 'alertdialog');
        const bar = document.createElement('div');
        bar.className = 'caption';
        const label = document.createElement('span');
        label.textContent = text;
        const close = document.createElement('button');
        close.id = 'close' + id;
        close.textContent = '\u00d7';
        close.setAttribute('aria-label', 'Close');
        bar.appendChild(label);
        bar.appendChild(close);
        frame.appendChild(bar);
        frame.appendChild(canvas);
        // Over the main window, which takes no input meanwhile.
        const shade = document.createElement('div');
        shade.className = 'shade';
        shade.appendChild(frame);
        desk.appendChild(shade);
        w.element = shade;
    } else {
        document.title = text;
        desk.appendChild(canvas);
    }
    T.windows[id] = w;
});

EM_JS(void, JsDescribeDialog, (int id, const char* text, int error), {
    const frame = document.getElementById('dialog' + id);
    frame.dataset.text = UTF8ToString(text);
    frame.dataset.error = error ? 'true' : 'false';
});

EM_JS(void, JsDestroyWindow, (int id, int main), {
    const T = Module.tavra;
    const w = T.windows[id];
    if (!w) return;
    w.element.remove();
    delete T.windows[id];
    if (main) {
        // A page cannot close itself: it says the game is over and offers another.
        const ended = document.getElementById('ended');
        if (ended) ended.hidden = false;
    }
});

// Paints the changed rectangle, RGBA bytes, at its place; scaled by whole pixels, unsmoothed.
EM_JS(void, JsPresent, (int id, const unsigned char* rgba, int x, int y, int width, int height), {
    const w = Module.tavra.windows[id];
    if (!w) return;
    const image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4),
                                width, height);
    if (w.scale === 1) {
        w.ctx.putImageData(image, x, y);
        return;
    }
    const s = w.scale;
    w.offCtx.putImageData(image, x, y);
    w.ctx.drawImage(w.off, x, y, width, height, x * s, y * s, width * s, height * s);
});

EM_JS(void, JsSetCursor, (int id, int hand), {
    const w = Module.tavra.windows[id];
    if (w) w.canvas.style.cursor = hand ? 'pointer' : 'default';
});

// Unwinds to the browser until Wake() or, when ms >= 0, a timer after ms milliseconds.
EM_JS(void, JsSleep, (int ms), {
    return Asyncify.handleSleep(function(wakeUp) {
        const T = Module.tavra;
        T.wakeUp = wakeUp;
        if (ms >= 0) T.timer = setTimeout(T.wake, ms);
    });
});

// Called from input callbacks, inside the program: the sleeper resumes once they return.
EM_JS(void, JsWake, (), {
    const T = Module.tavra;
    if (T.wakeUp) Promise.resolve().then(T.wake);
});

// Browsers hold sound back until a gesture: the context is made or resumed inside the press.
EM_JS(void, JsUnlockAudio, (), {
    const T = Module.tavra;
    try {
        if (!T.audio) T.audio = new (window.AudioContext || window.webkitAudioContext)();
        if (T.audio.state === 'suspended') T.audio.resume();
    } catch (e) {
    }
});

// Plays interleaved float samples, filled synchronously: decodeAudioData is asynchronous and
// would let a newer sound overtake one still decoding.
EM_JS(void, JsPlay, (const char* name, const float* samples, int channels, int frames, int rate), {
    const T = Module.tavra;
    const label = UTF8ToString(name);
    T.sounds.push({name: label, at: performance.now()});
    try {
        if (!T.audio) T.audio = new (window.AudioContext || window.webkitAudioContext)();
        const ctx = T.audio;
        let buffer = T.buffers[label];
        if (!buffer || buffer.length !== frames) {
            buffer = ctx.createBuffer(channels, frames, rate);
            const base = samples >> 2;
            for (let c = 0; c < channels; ++c) {
                const data = buffer.getChannelData(c);
                for (let i = 0; i < frames; ++i) data[i] = HEAPF32[base + i * channels + c];
            }
            T.buffers[label] = buffer;
        }
        if (T.source) {
            try { T.source.stop(); } catch (e) {}
        }
        const source = ctx.createBufferSource();
        source.buffer = buffer;
        source.connect(ctx.destination);
        source.start();
        T.source = source;
    } catch (e) {
    }
});

// A new tab without a way back to this page. With "noopener" window.open answers null whether
// or not it opened anything, so the link to the opener is cut after the fact instead: a null
// answer then means the pop-up was blocked.
EM_JS(int, JsOpenAddress, (const char* address), {
    const url = UTF8ToString(address);
    Module.tavra.opened.push(url);
    let tab = null;
    try {
        tab = window.open(url, '_blank');
    } catch (e) {
        return 0;
    }
    if (!tab) return 0;
    try { tab.opener = null; } catch (e) {}
    return 1;
});

// The wall clock in milliseconds since 1970-01-01 of local time, like the desktop's.
EM_JS(double, JsLocalEpochMs, (), {
    const now = new Date();
    return now.getTime() - now.getTimezoneOffset() * 60000;
});

// clang-format on

}  // namespace

namespace platform {

// Nothing in the page to set up before the backend starts.
struct DesktopStartup::Changes {};
DesktopStartup::DesktopStartup() = default;
DesktopStartup::~DesktopStartup() = default;

namespace {

class WebPlatform : public Platform {
public:
    WebPlatform() {
        // A canvas keeps its layout size on the page at any scale: there is no work area to fit.
        JsInit(platform::common::ChooseScale(JsDeviceScale(), 0, 0, 0, 0));
        emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, false, OnKey);
    }

    WindowId OpenWindow(const WindowRequest& request) override {
        if (request.width <= 0 || request.height <= 0) return 0;
        const WindowId id = next_++;
        const bool dialog = request.role == WindowRole::Dialog;
        JsOpenWindow(id, request.owner, dialog, request.width, request.height,
                     request.title.c_str());
        if (dialog) JsDescribeDialog(id, request.dialogText.c_str(), request.dialogErrorIcon);
        windows_[id] = {request.role, request.width, request.height};
        order_.push_back(id);
        const std::string canvas = "#window" + std::to_string(id);
        void* data = reinterpret_cast<void*>(static_cast<std::intptr_t>(id));
        emscripten_set_mousedown_callback(canvas.c_str(), data, false, OnMouse);
        emscripten_set_mouseup_callback(canvas.c_str(), data, false, OnMouse);
        emscripten_set_mousemove_callback(canvas.c_str(), data, false, OnMouse);
        emscripten_set_mouseleave_callback(canvas.c_str(), data, false, OnMouse);
        if (dialog) {
            const std::string close = "#close" + std::to_string(id);
            emscripten_set_click_callback(close.c_str(), data, false, OnClose);
        }
        return id;
    }

    void DestroyWindow(WindowId window) override {
        auto it = windows_.find(window);
        if (it == windows_.end()) return;
        const std::string canvas = "#window" + std::to_string(window);
        emscripten_set_mousedown_callback(canvas.c_str(), nullptr, false, nullptr);
        emscripten_set_mouseup_callback(canvas.c_str(), nullptr, false, nullptr);
        emscripten_set_mousemove_callback(canvas.c_str(), nullptr, false, nullptr);
        emscripten_set_mouseleave_callback(canvas.c_str(), nullptr, false, nullptr);
        JsDestroyWindow(window, it->second.role == WindowRole::Main);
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

    static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* in, void* data) {
        auto* self = Application();
        const auto window = static_cast<WindowId>(reinterpret_cast<std::intptr_t>(data));
        if (self == nullptr || self->windows_.count(window) == 0) return EM_FALSE;
        Event e;
        e.window = window;
        e.x = static_cast<int>(in->targetX);
        e.y = static_cast<int>(in->targetY);
        self->held_ = ButtonBits(in->buttons);
        const unsigned mods = Modifiers(in->shiftKey, in->altKey, in->ctrlKey);
        switch (type) {
            case EMSCRIPTEN_EVENT_MOUSEDOWN:
            case EMSCRIPTEN_EVENT_MOUSEUP: {
                if (in->button > 2) return EM_FALSE;
                JsUnlockAudio();
                e.type =
                    type == EMSCRIPTEN_EVENT_MOUSEDOWN ? EventType::MouseDown : EventType::MouseUp;
                e.button = in->button == 0   ? MouseButton::Left
                           : in->button == 1 ? MouseButton::Middle
                                             : MouseButton::Right;
                e.shift = mods | self->held_;
                if (e.type == EventType::MouseDown &&
                    self->doubleClick_.Press(window, in->button, e.x, e.y, self->MonotonicMs()))
                    e.shift |= kDoubleClick;
                break;
            }
            case EMSCRIPTEN_EVENT_MOUSEMOVE:
                // Only the latest of consecutive moves matters for a redraw.
                if (!self->queue_.empty() && self->queue_.back().type == EventType::MouseMove &&
                    self->queue_.back().window == window)
                    self->queue_.pop_back();
                e.type = EventType::MouseMove;
                e.shift = mods | self->held_;
                break;
            default: e.type = EventType::MouseLeave; break;
        }
        self->Post(e);
        return EM_TRUE;
    }

    static EM_BOOL OnClose(int, const EmscriptenMouseEvent*, void* data) {
        auto* self = Application();
        const auto window = static_cast<WindowId>(reinterpret_cast<std::intptr_t>(data));
        if (self == nullptr || self->windows_.count(window) == 0) return EM_FALSE;
        Event e;
        e.type = EventType::CloseRequest;
        e.window = window;
        self->Post(e);
        return EM_TRUE;
    }

    static unsigned Modifiers(bool shift, bool alt, bool ctrl) {
        return (shift ? kShift : 0u) | (alt ? kAlt : 0u) | (ctrl ? kCtrl : 0u);
    }
    // The page's buttons mask: 1 left, 2 right, 4 middle.
    static unsigned ButtonBits(unsigned short buttons) {
        return ((buttons & 1) != 0 ? kLeftButton : 0u) | ((buttons & 2) != 0 ? kRightButton : 0u) |
               ((buttons & 4) != 0 ? kMiddleButton : 0u);
    }

    static WebPlatform*& Application() {
        static WebPlatform* instance = nullptr;
        return instance;
    }

public:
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
    web::DoubleClickRule doubleClick_;
    unsigned held_ = 0;
    WindowId next_ = 1;
};

}  // namespace

std::unique_ptr<Platform> CreateDesktopPlatform(std::string&) {
    auto platform = std::make_unique<WebPlatform>();
    platform->Register();
    return platform;
}

}  // namespace platform
