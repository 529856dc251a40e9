// The Wayland backend's one wait: the display, the opener's verdicts and the quit signals in one
// poll, over the connection, the windows and the seat.
#include "platform/wayland/wayland_platform.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>

#include "platform/common/geometry.h"
#include "platform/common/hidpi.h"
#include "platform/desktop_opener.h"
#include "platform/shipped_files.h"
#include "platform/posix_time.h"
#include "platform/sound/sdl_audio.h"
#include "platform/wayland/connection.h"
#include "platform/wayland/cursor.h"
#include "platform/wayland/seat.h"
#include "platform/wayland/window.h"
#include "xdg-shell-client-protocol.h"

namespace platform {
namespace {

using wayland::Window;

// SIGINT and SIGTERM become a byte on a pipe that the wait watches.
int gSignalPipe[2] = {-1, -1};

// Runs inside the signal handler, so it only writes one byte and puts errno back for the code it
// interrupted. The pipe is non-blocking, so a full pipe drops the byte instead of stalling the
// handler; one unread byte is already enough for Pump to queue a Quit.
void OnQuitSignal(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const auto written = write(gSignalPipe[1], &byte, 1);
    errno = saved;
}

// libwayland's own complaints are kept for the one line that ends the game.
std::string gLastWaylandLog;

// Keeps only the latest message, cut to 511 characters by vsnprintf, with trailing newlines
// stripped so it fits inside the parentheses of the line Lost builds.
void KeepWaylandLog(const char* format, va_list arguments) {
    char line[512];
    std::vsnprintf(line, sizeof line, format, arguments);
    gLastWaylandLog = line;
    while (!gLastWaylandLog.empty() && gLastWaylandLog.back() == '\n') gLastWaylandLog.pop_back();
}

// Monotonic, so clock changes cannot move deadlines; e.g. 12 s and 345,678,901 ns gives 12345 ms.
std::uint64_t NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000 +
           static_cast<std::uint64_t>(now.tv_nsec) / 1'000'000;
}

// Privately a WindowDirectory, so only the seat it hands `*this` to can ask about windows through
// that interface.
class WaylandPlatform final : public Platform, private wayland::WindowDirectory {
public:
    // queued_ is declared before seat_, so the deque the seat writes into exists when the seat is
    // built; the seat has no cursors until Connect makes them.
    WaylandPlatform(wl_display* display, int wakeFd)
        : connection_(display), wakeFd_(wakeFd), seat_(queued_, *this, nullptr) {
        connection_.onSeat = [this](wl_seat* seat) { seat_.Bind(seat); };
        connection_.onScale = [this](int scale) { FollowScale(scale); };
    }

    // The cursors need the compositor and shm that Connect binds, so they are made only after it
    // succeeds and then handed to the seat.
    bool Connect(std::string& error) {
        if (!connection_.Connect(error)) return false;
        cursors_.emplace(connection_.compositor(), connection_.shm());
        seat_.SetCursors(&*cursors_);
        return true;
    }

    // The opener goes first because its callback writes to wakeFd_, which is closed last here. SDL
    // is shut down only if sound was used and the player stopped within 500 ms. Windows go before
    // the seat, cursors and connection that they depend on.
    ~WaylandPlatform() override {
        opener_.reset();
        bool audioStuck = false;
        if (audio_ && !audio_->Stop(std::chrono::milliseconds(500))) audioStuck = true;
        audio_.reset();
        if (audioUsed_ && !audioStuck) sound::QuitSdlIfSoundAlone();
        windows_.clear();
        close(wakeFd_);
    }

    // The scale is chosen once, from the first window's size; later windows reuse it. On failure 0
    // is returned and nextId_ is not advanced, so 0 never names a window.
    WindowId OpenWindow(const WindowRequest& request) override {
        if (!scale_) scale_ = ScaleFor(connection_.MaxScale(), request.width, request.height);
        Window* owner = request.role == WindowRole::Dialog ? Find(request.owner) : nullptr;
        auto window = wayland::OpenToplevel(connection_, request, nextId_, owner, *scale_, queued_);
        if (!window) return 0;
        bySurface_[window->surface] = nextId_;
        windows_[nextId_] = std::move(window);
        return nextId_++;
    }

    // The seat forgets the id first, and the surface mapping is dropped before the window is
    // destroyed. The flush sends the destruction now instead of at the next Pump.
    void DestroyWindow(WindowId id) override {
        auto found = windows_.find(id);
        if (found == windows_.end()) return;
        seat_.Forget(id);
        bySurface_.erase(found->second->surface);
        windows_.erase(found);
        wl_display_flush(connection_.display());
    }

    // A frame whose size differs from the window's is ignored. Rows are copied at 4 bytes per
    // pixel unless the frame is the window's own lent buffer. E.g. changed {x 10, y 2, width 5} on
    // a 100-wide window starts at pixel 2*100+10 = 210 and copies 20 bytes per row.
    void Present(WindowId id, FrameView frame, Rect changed) override {
        Window* w = Find(id);
        if (!w || !frame.pixels || frame.width != w->width || frame.height != w->height) return;
        changed = common::ClipToFrame(changed, w->width, w->height);
        if (common::IsEmpty(changed)) return;
        if (frame.pixels != w->kept.get()) {
            for (int y = changed.y; y < changed.y + changed.height; ++y) {
                const std::size_t at = static_cast<std::size_t>(y) * w->width + changed.x;
                std::memcpy(w->kept.get() + at, frame.pixels + at,
                            static_cast<std::size_t>(changed.width) * 4);
            }
        }
        // Damage builds up as a union until Flush sends it.
        w->pending = common::Union(w->pending, changed);
        wayland::Flush(*w);
    }

    // `fresh` is true only on a window's first lend, since `lent` is never cleared here. Drawing
    // into `kept` lets Present skip the copy.
    std::optional<FrameTarget> LendFrame(WindowId id) override {
        Window* w = Find(id);
        if (!w) return std::nullopt;
        const bool fresh = !w->lent;
        w->lent = true;
        return FrameTarget{w->kept.get(), w->width, w->height, fresh};
    }

    // Does nothing if the cursor is unchanged; otherwise the seat may need to show the new image.
    void SetCursor(WindowId id, Cursor cursor) override {
        Window* w = Find(id);
        if (!w || w->cursor == cursor) return;
        w->cursor = cursor;
        seat_.CursorChanged(id);
    }

    // Title bars are drawn by the game only when the compositor offers no decoration manager.
    bool WantsTitleBars() const override { return connection_.decorations() == nullptr; }

    // The compositor asks for the serial of a recent press, so the seat's latest pointer or touch
    // press is used.
    void MoveWindow(WindowId id) override {
        Window* w = Find(id);
        if (w && connection_.seat())
            xdg_toplevel_move(w->toplevel, connection_.seat(), seat_.PressSerial());
    }

    // Only main windows minimise; the request is ignored for dialogs.
    void MinimiseWindow(WindowId id) override {
        Window* w = Find(id);
        if (w && w->role == WindowRole::Main) xdg_toplevel_set_minimized(w->toplevel);
    }

    // Each pass checks in order: failure, queued events, a due key repeat, a passed deadline, and
    // otherwise waits. E.g. now 1000, deadline 1500, repeat at 1200: wake is 1200, so Pump waits
    // 200 ms.
    std::optional<Event> WaitEvent(std::optional<std::uint64_t> deadlineMs) override {
        for (;;) {
            if (!failure_.empty()) return Event{EventType::Failed};
            if (!queued_.empty()) {
                const Event event = queued_.front();
                queued_.pop_front();
                return event;
            }
            const std::uint64_t now = NowMs();
            const std::optional<std::uint64_t> repeat = seat_.NextRepeat();
            if (repeat && now >= *repeat) {
                // Repeat queues the key's events; the next pass returns them.
                seat_.Repeat(now);
                continue;
            }
            std::optional<std::uint64_t> wake = deadlineMs;
            if (repeat) wake = std::min(wake.value_or(UINT64_MAX), *repeat);
            // At the deadline, one Pump without waiting still delivers anything already sent;
            // nullopt is returned only if nothing came.
            if (deadlineMs && now >= *deadlineMs) {
                Pump(0);
                if (queued_.empty()) return std::nullopt;
                continue;
            }
            // Both deadline and repeat are later than now at this point, so the subtraction cannot
            // wrap. It is clamped to poll's int range, and with neither set the wait is -1, for
            // ever.
            const int timeout =
                wake ? static_cast<int>(std::min<std::uint64_t>(*wake - now, INT_MAX)) : -1;
            Pump(timeout);
        }
    }

    std::uint64_t MonotonicMs() override { return NowMs(); }

    double LocalDateTime() override { return PosixLocalDateTime(); }

    // The player is made on first use; audioUsed_ tells the destructor that SDL may need shutting
    // down.
    void PlayWave(std::string_view name, std::span<const std::uint8_t> wave) override {
        if (!audio_) {
            audioUsed_ = true;
            audio_ = std::make_unique<sound::WavePlayer>();
        }
        audio_->Play(name, wave);
    }

    // Only failures are counted. Eventfd writes add up, so three failures before a poll read back
    // as 3 and become three OpenFailed events.
    bool OpenAddress(const std::string& address) override {
        if (!opener_) {
            // The verdict comes from the opener's watcher thread; the wake-up descriptor counts it.
            opener_ = std::make_unique<DesktopOpener>([fd = wakeFd_](bool succeeded) {
                if (succeeded) return;
                const std::uint64_t one = 1;
                [[maybe_unused]] const auto written = write(fd, &one, sizeof one);
            });
        }
        return opener_->Open(address);
    }

    std::string ShippedFileAddress(const std::string& name) override {
        return platform::ShippedFileAddress(name);
    }

    std::string Failure() const override { return failure_; }

private:
    // The scale every window is drawn at: the outputs' largest, as the shared policy allows.
    // Surface sizes stay in layout pixels at any buffer scale, so there is nothing to fit: the
    // compositor tells no work area.
    static int ScaleFor(int outputScale, int width, int height) {
        // Zero work-area sizes, as the compositor reports none.
        return common::ChooseScale(outputScale, width, height, 0, 0);
    }

    // An output's scale changed while the game runs: every window gets buffers at the new one.
    void FollowScale(int outputScale) {
        // The lowest id's window sizes the new scale. A failed rescale sets failure_, so the next
        // WaitEvent returns Failed.
        if (windows_.empty()) return;  // the first window takes it as it opens
        const Window& main = *windows_.begin()->second;
        const int scale = ScaleFor(outputScale, main.width, main.height);
        if (scale_ == scale) return;
        scale_ = scale;
        for (auto& [id, w] : windows_)
            if (!wayland::Rescale(*w, connection_.shm(), scale))
                failure_ = "cannot make the window's buffers at the new scale";
    }

    // Reads what the compositor sent, waiting at most `timeoutMs` (-1: for ever) for the display,
    // the opener's verdicts or a quit signal.
    void Pump(int timeoutMs) {
        // libwayland's reading protocol: prepare_read fails while events are already queued, so
        // those are dispatched first. Once it succeeds, every path must either read events or
        // cancel the read.
        wl_display* display = connection_.display();
        while (wl_display_prepare_read(display) != 0)
            if (wl_display_dispatch_pending(display) < 0) return Lost();
        // Dispatching may have queued events, and a blocking poll would hold them back.
        if (!queued_.empty()) timeoutMs = 0;
        // EAGAIN means the socket is full; the rest is sent once poll reports it writable.
        const int flushed = wl_display_flush(display);
        if (flushed < 0 && errno != EAGAIN) {
            wl_display_cancel_read(display);
            return Lost();
        }
        pollfd fds[3] = {{wl_display_get_fd(display),
                          static_cast<short>(POLLIN | (flushed < 0 ? POLLOUT : 0)), 0},
                         {wakeFd_, POLLIN, 0},
                         {gSignalPipe[0], POLLIN, 0}};
        // A negative or zero result counts as nothing ready; the read is cancelled and WaitEvent's
        // loop tries again.
        const int ready = poll(fds, 3, timeoutMs);
        // Errors and hang-ups also read, so a broken connection surfaces as a failed read and
        // reaches Lost.
        if (ready > 0 && (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) != 0) {
            if (wl_display_read_events(display) < 0) return Lost();
        } else {
            wl_display_cancel_read(display);
        }
        if (wl_display_dispatch_pending(display) < 0) return Lost();
        if (ready > 0 && (fds[1].revents & POLLIN) != 0) {
            std::uint64_t failures = 0;
            // An eventfd read returns the whole count and resets it to zero.
            if (read(wakeFd_, &failures, sizeof failures) == sizeof failures)
                for (; failures > 0; --failures) queued_.push_back(Event{EventType::OpenFailed});
        }
        if (ready > 0 && (fds[2].revents & POLLIN) != 0) {
            // Several signals queue only one Quit per drain of up to 16 bytes.
            char bytes[16];
            [[maybe_unused]] const auto drained = read(gSignalPipe[0], bytes, sizeof bytes);
            queued_.push_back(Event{EventType::Quit});
        }
    }

    // A game whose display is gone can show nothing more: every wait from now on says so.
    void Lost() {
        // Only the first loss is kept. The reason is libwayland's last message if there is one,
        // otherwise the display's error code, otherwise errno.
        if (!failure_.empty()) return;
        const int error = wl_display_get_error(connection_.display());
        const std::string reason =
            gLastWaylandLog.empty() ? std::strerror(error != 0 ? error : errno) : gLastWaylandLog;
        failure_ = "lost the connection to the Wayland display (" + reason + ")";
    }

    Window* Find(WindowId id) const {
        auto found = windows_.find(id);
        return found == windows_.end() ? nullptr : found->second.get();
    }

    // --- what the seat asks of the windows ----------------------------------------------------

    WindowId Known(wl_surface* surface) const override {
        auto found = bySurface_.find(surface);
        return found == bySurface_.end() ? 0 : found->second;
    }

    // A linear scan: any dialog owned by `id` blocks it.
    bool Blocked(WindowId id) const override {
        return std::any_of(windows_.begin(), windows_.end(), [id](const auto& entry) {
            return entry.second->role == WindowRole::Dialog && entry.second->owner == id;
        });
    }

    Cursor CursorOf(WindowId id) const override {
        const Window* w = Find(id);
        return w ? w->cursor : Cursor::Arrow;
    }

    // Before any window is open the outputs' largest scale is reported.
    int Scale() const override { return scale_.value_or(connection_.MaxScale()); }

    // Destroyed last, after every window and the seat: it disconnects.
    wayland::Connection connection_;
    int wakeFd_;
    std::deque<Event> queued_;
    std::optional<wayland::Cursors> cursors_;
    wayland::Seat seat_;
    std::optional<int> scale_;
    std::map<WindowId, std::unique_ptr<Window>> windows_;
    std::map<wl_surface*, WindowId> bySurface_;
    // Starts at 1 so that 0 can mean no window, as Known returns.
    WindowId nextId_ = 1;
    std::string failure_;  // why the game cannot go on; empty while it can

    bool audioUsed_ = false;
    std::unique_ptr<sound::WavePlayer> audio_;
    std::unique_ptr<DesktopOpener> opener_;
};

// Puts the quit signals' handlers back once the platform is gone.
class QuitSignals {
public:
    // SA_RESTART restarts the process's other interrupted calls; the previous handlers are kept
    // for the destructor.
    QuitSignals() {
        struct sigaction quit {};
        quit.sa_handler = OnQuitSignal;
        quit.sa_flags = SA_RESTART;
        sigemptyset(&quit.sa_mask);
        sigaction(SIGINT, &quit, &savedInt_);
        sigaction(SIGTERM, &quit, &savedTerm_);
    }
    ~QuitSignals() {
        sigaction(SIGINT, &savedInt_, nullptr);
        sigaction(SIGTERM, &savedTerm_, nullptr);
    }
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

private:
    // The saved handlers, put back when this object is destroyed.
    struct sigaction savedInt_ {
    }, savedTerm_{};
};

// Set only once a session exists and cleared when it ends.
bool gRunning = false;  // one backend at a time: the quit signals' pipe is the process's

// The platform with its signal handlers, which end with it.
class WaylandSession final : public Platform {
public:
    explicit WaylandSession(std::unique_ptr<WaylandPlatform> platform)
        : platform_(std::move(platform)) {}
    // The platform is released before gRunning is cleared. signals_ is destroyed after this body,
    // so the handlers outlast the platform.
    ~WaylandSession() override {
        platform_.reset();
        gRunning = false;
    }
    WaylandSession(const WaylandSession&) = delete;
    WaylandSession& operator=(const WaylandSession&) = delete;

    // Each call is forwarded unchanged to the platform.
    WindowId OpenWindow(const WindowRequest& r) override { return platform_->OpenWindow(r); }
    void DestroyWindow(WindowId w) override { platform_->DestroyWindow(w); }
    void Present(WindowId w, FrameView f, Rect c) override { platform_->Present(w, f, c); }
    std::optional<FrameTarget> LendFrame(WindowId w) override { return platform_->LendFrame(w); }
    void SetCursor(WindowId w, Cursor c) override { platform_->SetCursor(w, c); }
    bool WantsTitleBars() const override { return platform_->WantsTitleBars(); }
    void MoveWindow(WindowId w) override { platform_->MoveWindow(w); }
    void MinimiseWindow(WindowId w) override { platform_->MinimiseWindow(w); }
    std::optional<Event> WaitEvent(std::optional<std::uint64_t> d) override {
        return platform_->WaitEvent(d);
    }
    std::uint64_t MonotonicMs() override { return platform_->MonotonicMs(); }
    double LocalDateTime() override { return platform_->LocalDateTime(); }
    void PlayWave(std::string_view n, std::span<const std::uint8_t> w) override {
        platform_->PlayWave(n, w);
    }
    bool OpenAddress(const std::string& a) override { return platform_->OpenAddress(a); }
    std::string ShippedFileAddress(const std::string& n) override {
        return platform_->ShippedFileAddress(n);
    }
    std::string Failure() const override { return platform_->Failure(); }

private:
    QuitSignals signals_;
    std::unique_ptr<WaylandPlatform> platform_;
};

}  // namespace

// The signal pipe is made once and kept for later sessions; non-blocking so that neither the
// handler nor Pump's drain can block.
std::unique_ptr<Platform> CreateWaylandPlatform(std::string& error) {
    if (gRunning) {
        error = "the Wayland backend is already running";
        return nullptr;
    }
    if (gSignalPipe[0] < 0 && pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = std::string("cannot watch for quit signals: ") + std::strerror(errno);
        return nullptr;
    }
    // Installed before connecting, so a message from a failed connection is already kept.
    wl_log_set_handler_client(KeepWaylandLog);
    const char* named = std::getenv("WAYLAND_DISPLAY");
    // With a null name libwayland reads WAYLAND_DISPLAY itself, defaulting to wayland-0; `named`
    // is used only in the message.
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        error = std::string("cannot open the Wayland display \"") +
                (named && *named ? named : "wayland-0") + "\": " + std::strerror(errno);
        return nullptr;
    }
    const int wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0) {
        error = std::string("cannot make a wake-up descriptor: ") + std::strerror(errno);
        wl_display_disconnect(display);
        return nullptr;
    }
    auto platform = std::make_unique<WaylandPlatform>(display, wakeFd);
    // On failure the platform's destructor closes wakeFd and the connection.
    if (!platform->Connect(error)) return nullptr;
    // Marked running only once everything has succeeded.
    gRunning = true;
    return std::make_unique<WaylandSession>(std::move(platform));
}

}  // namespace platform
