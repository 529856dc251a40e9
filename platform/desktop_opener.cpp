// Starts xdg-open with posix_spawnp and judges it by its exit within a short grace period.
#include "platform/desktop_opener.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

extern char** environ;

namespace platform {
namespace {

// Some desktops run the browser itself in the foreground of xdg-open; past this we stop
// waiting so that the game never freezes behind it.
constexpr std::chrono::milliseconds kGrace{1500};

struct SpawnActions {
    posix_spawn_file_actions_t value;
    SpawnActions() { posix_spawn_file_actions_init(&value); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&value); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
};

struct SpawnAttributes {
    posix_spawnattr_t value;
    SpawnAttributes() { posix_spawnattr_init(&value); }
    ~SpawnAttributes() { posix_spawnattr_destroy(&value); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
};

struct Verdict {
    std::mutex mutex;
    std::condition_variable done;
    bool exited = false;
    bool success = true;
};

}  // namespace

bool OpenWithDesktop(const std::string& address) {
    SpawnActions actions;
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // The browser must not inherit the game's X connection, audio device or other files.
    posix_spawn_file_actions_addclosefrom_np(&actions.value, 3);
#endif
    SpawnAttributes attributes;
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes.value, &none);
    posix_spawnattr_setsigdefault(&attributes.value, &defaults);
    posix_spawnattr_setflags(&attributes.value, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::string program = "xdg-open";
    std::string argument = address;
    std::vector<char*> argv{program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), &actions.value, &attributes.value, argv.data(),
                     environ) != 0) {
        return false;
    }

    // The reaper outlives this call when the opener keeps running, so no zombie is left.
    auto verdict = std::make_shared<Verdict>();
    std::thread reaper;
    try {
        reaper = std::thread([verdict, pid] {
            int status = 0;
            pid_t reaped;
            do {
                reaped = waitpid(pid, &status, 0);
            } while (reaped < 0 && errno == EINTR);
            std::lock_guard lock(verdict->mutex);
            verdict->exited = true;
            // Without a status (someone else reaped it) the start is all we know of.
            verdict->success = reaped != pid || (WIFEXITED(status) && WEXITSTATUS(status) == 0);
            verdict->done.notify_all();
        });
    } catch (const std::system_error&) {
        return true;  // started; with no thread to spare it stays unreaped until the game ends
    }
    reaper.detach();

    std::unique_lock lock(verdict->mutex);
    if (!verdict->done.wait_for(lock, kGrace, [&] { return verdict->exited; })) return true;
    return verdict->success;
}

}  // namespace platform
