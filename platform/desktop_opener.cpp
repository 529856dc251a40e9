// Starts xdg-open with posix_spawnp; one thread polls the openers' process descriptors, judges
// each by its exit within the grace period and reaps every one of them.
#include "platform/desktop_opener.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string_view>
#include <system_error>

// The game's own environment, copied into each opener's with ownVariables_ left out.
extern char** environ;

namespace platform {
namespace {

// Without process descriptors (an old kernel, a strict sandbox) running openers are looked at
// this often instead.
constexpr std::chrono::milliseconds kPollWithoutDescriptors{100};

// These wrappers free the spawn objects on every return from Open, including a failed spawn.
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

// Returns -1 when the build has no pidfd_open or the call fails; such a child is then looked at
// every kPollWithoutDescriptors.
int PidFd(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));  // always close-on-exec
#else
    (void)pid;
    return -1;
#endif
}

// Blocks every signal in this thread while alive, so that a thread started meanwhile inherits
// a full mask: quit signals then reach the user-interface thread, whose wait they interrupt.
class AllSignalsBlocked {
public:
    AllSignalsBlocked() {
        sigset_t all;
        sigfillset(&all);
        // The caller's mask is saved here and restored by the destructor.
        pthread_sigmask(SIG_SETMASK, &all, &saved_);
    }
    ~AllSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
    AllSignalsBlocked(const AllSignalsBlocked&) = delete;
    AllSignalsBlocked& operator=(const AllSignalsBlocked&) = delete;

private:
    sigset_t saved_;
};

}  // namespace

DesktopOpener::DesktopOpener(Verdict verdict, std::chrono::milliseconds grace,
                             std::vector<std::string> ownVariables)
    : verdict_(std::move(verdict)), grace_(grace), ownVariables_(std::move(ownVariables)) {}

DesktopOpener::~DesktopOpener() {
    // stopping_ is set under the lock and Wake makes poll return, so Watch sees it at the top of
    // its loop. Joining before the descriptors are closed keeps the watcher from polling closed
    // ones. Children still running are not reaped here.
    if (watcher_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        Wake();
        watcher_.join();
    }
    for (const Child& child : children_)
        if (child.pidfd >= 0) close(child.pidfd);
    if (wakeFd_ >= 0) close(wakeFd_);
}

void DesktopOpener::Wake() {
    const std::uint64_t one = 1;
    ssize_t written;
    do {
        // Adds 1 to the eventfd counter; a signal that interrupts the write makes it try again.
        written = write(wakeFd_, &one, sizeof one);
    } while (written < 0 && errno == EINTR);
}

bool DesktopOpener::Open(const std::string& address) {
    {
        std::lock_guard lock(mutex_);
        // Only an opener still awaiting its verdict absorbs a repeat; after the verdict the same
        // address starts a new one.
        if (std::any_of(children_.begin(), children_.end(), [&](const Child& child) {
                return !child.judged && child.address == address;
            }))
            return true;
    }
    // The eventfd and the watcher exist before any spawn, so every opener started is watched.
    if (wakeFd_ < 0) {
        wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (wakeFd_ < 0) return false;
    }
    if (!watcher_.joinable()) {
        try {
            // The full mask lasts only while the thread is created; this thread gets its old mask
            // back at the end of the try block.
            AllSignalsBlocked blocked;
            watcher_ = std::thread([this] { Watch(); });
        } catch (const std::system_error&) {
            return false;  // an opener nobody watches would stay a zombie
        }
    }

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
    // The opener starts with no signal blocked and SIGPIPE at its default action, whatever the
    // game set for itself.
    posix_spawnattr_setsigmask(&attributes.value, &none);
    posix_spawnattr_setsigdefault(&attributes.value, &defaults);
    posix_spawnattr_setflags(&attributes.value, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    // Mutable copies, since argv takes char*.
    std::string program = "xdg-open";
    std::string argument = address;
    std::vector<char*> argv{program.data(), argument.data(), nullptr};
    std::vector<char*> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view variable(*entry);
        const bool own =
            std::any_of(ownVariables_.begin(), ownVariables_.end(), [&](const std::string& name) {
                // Only an exact NAME= prefix is dropped: for name SDL_X, SDL_X=1 goes, SDL_XY=1
                // stays.
                return variable.size() > name.size() &&
                       variable.compare(0, name.size(), name) == 0 && variable[name.size()] == '=';
            });
        if (!own) environment.push_back(*entry);
    }
    environment.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp returns an error number; on failure nothing is recorded and no verdict follows.
    if (posix_spawnp(&pid, program.c_str(), &actions.value, &attributes.value, argv.data(),
                     environment.data()) != 0) {
        return false;
    }
    {
        std::lock_guard lock(mutex_);
        children_.push_back(
            {pid, PidFd(pid), std::chrono::steady_clock::now() + grace_, false, address});
    }
    // Makes the watcher recompute its timeout and poll set with the new child.
    Wake();
    return true;
}

void DesktopOpener::Watch() {
    std::vector<pollfd> fds;
    for (;;) {
        std::vector<bool> verdicts;
        int timeout = -1;  // nothing to judge: sleep until woken
        {
            std::unique_lock lock(mutex_);
            // Verdicts are delivered below, after the lock is released, so a Verdict that calls
            // Open does not deadlock.
            if (stopping_) return;
            const auto now = std::chrono::steady_clock::now();
            // Reap what has exited, judge what is due.
            for (Child& child : children_) {
                int status = 0;
                pid_t reaped;
                do {
                    // With WNOHANG, 0 means the child is still running.
                    reaped = waitpid(child.pid, &status, WNOHANG);
                } while (reaped < 0 && errno == EINTR);
                // Without a status (someone else reaped it) the start is all we know of.
                const bool gone = reaped == child.pid || reaped < 0;
                if (!child.judged && (gone || now >= child.graceEnds)) {
                    child.judged = true;
                    // True when still running at the grace end, when the status is unknown, or on
                    // exit 0: exiting with status 3 after 200 ms gives false.
                    verdicts.push_back(!gone || reaped < 0 ||
                                       (WIFEXITED(status) && WEXITSTATUS(status) == 0));
                }
                if (gone) {
                    if (child.pidfd >= 0) close(child.pidfd);
                    // pid 0 marks the child for removal; a judged child still running stays so
                    // that it is reaped later.
                    child.pid = 0;
                }
            }
            std::erase_if(children_, [](const Child& c) { return c.pid == 0; });

            // The wake descriptor is always fds[0], which the check after poll relies on.
            fds.assign(1, pollfd{wakeFd_, POLLIN, 0});
            for (const Child& child : children_) {
                std::chrono::milliseconds next{-1};
                // The milliseconds are truncated, so 1 ms is added to keep poll from waking just
                // before the deadline: 1499.6 ms left becomes 1499 + 1 = 1500.
                if (!child.judged)
                    next = std::max(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        child.graceEnds - now) +
                                        std::chrono::milliseconds(1),
                                    std::chrono::milliseconds(0));
                if (child.pidfd >= 0) {
                    fds.push_back(pollfd{child.pidfd, POLLIN, 0});
                } else {
                    // Without a descriptor, sleep at most 100 ms so that the exit is still
                    // noticed.
                    next = next.count() < 0 ? kPollWithoutDescriptors
                                            : std::min(next, kPollWithoutDescriptors);
                }
                // The smallest wait wins; -1 remains only when every child is judged and has a
                // descriptor.
                if (next.count() >= 0)
                    timeout = timeout < 0 ? static_cast<int>(next.count())
                                          : std::min(timeout, static_cast<int>(next.count()));
            }
        }
        for (bool succeeded : verdicts)
            if (verdict_) verdict_(succeeded);

        // poll returns on an opener's exit, a Wake or the timeout; only the wake counter is
        // drained here. The loop ends at the first empty read, which fails because the eventfd is
        // non-blocking.
        if (poll(fds.data(), fds.size(), timeout) > 0 && (fds[0].revents & POLLIN) != 0) {
            std::uint64_t count;
            while (read(wakeFd_, &count, sizeof count) > 0) {}
        }
    }
}

}  // namespace platform
