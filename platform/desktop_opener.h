// Starts the desktop's opener (xdg-open) for addresses and watches all of them from one thread.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform {

class DesktopOpener {
public:
    // Called on the watcher thread, once for each opener started: false when it exited with a
    // failure within the grace period, true when it exited well or was still running then.
    using Verdict = std::function<void(bool succeeded)>;

    // Some desktops run the browser itself in the foreground of xdg-open: whatever it does
    // after the grace period is the browser's business, not a failure to open the address.
    static constexpr std::chrono::milliseconds kGrace{1500};

    // `ownVariables`: environment variables the game set for itself (SDL's window class), left
    // out of the openers' environment, which is otherwise the game's.
    explicit DesktopOpener(Verdict verdict, std::chrono::milliseconds grace = kGrace,
                           std::vector<std::string> ownVariables = {});
    // Stops watching without waiting for openers still running; the system reaps them.
    ~DesktopOpener();
    DesktopOpener(const DesktopOpener&) = delete;
    DesktopOpener& operator=(const DesktopOpener&) = delete;

    // Runs `xdg-open address` (found through PATH, never through a shell) and returns at once.
    // False when it could not be started. While an opener of the same address awaits its
    // verdict, nothing more is started: true, and that opener's verdict is the answer.
    bool Open(const std::string& address);

private:
    struct Child {
        pid_t pid = 0;
        int pidfd = -1;  // -1 where the system has no process descriptors: polled instead
        std::chrono::steady_clock::time_point graceEnds;
        bool judged = false;
        std::string address;
    };

    void Watch();
    void Wake();

    Verdict verdict_;
    std::chrono::milliseconds grace_;
    std::vector<std::string> ownVariables_;
    std::mutex mutex_;
    std::vector<Child> children_;
    bool stopping_ = false;
    int wakeFd_ = -1;
    std::thread watcher_;  // started with the first opener
};

}  // namespace platform
