// DesktopOpener against stand-in xdg-open scripts found through PATH.
#include "platform/desktop_opener.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"

namespace fs = std::filesystem;

namespace {

using test_support::Eventually;
using test_support::ReadFile;
using test_support::SavedVariable;

class DesktopOpenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(temp_.path().empty());
        dir_ = temp_.path();
        bin_ = dir_ / "bin";
        home_ = dir_ / "home";
        fs::create_directories(bin_);
        fs::create_directories(home_);
        setenv("HOME", home_.c_str(), 1);
    }

    // A stand-in opener first in PATH; the system's tools stay reachable behind it.
    void InstallOpener(const std::string& body) {
        const fs::path script = bin_ / "xdg-open";
        std::ofstream(script) << "#!/bin/sh\n" << body << "\n";
        fs::permissions(script, fs::perms::owner_all);
        setenv("PATH", (bin_.string() + ":/usr/bin:/bin").c_str(), 1);
    }

    // The verdicts the opener gave, in order.
    std::vector<bool> Verdicts() {
        std::lock_guard lock(mutex_);
        return verdicts_;
    }
    std::size_t VerdictCount() { return Verdicts().size(); }

    static std::size_t Threads() {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/task")) ++n;
        return n;
    }

    std::mutex mutex_;
    std::vector<bool> verdicts_;
    platform::DesktopOpener opener_{[this](bool succeeded) {
                                        std::lock_guard lock(mutex_);
                                        verdicts_.push_back(succeeded);
                                    },
                                    std::chrono::milliseconds(400)};
    test_support::TempDir temp_;
    SavedVariable path_{"PATH"};
    SavedVariable homeVariable_{"HOME"};
    fs::path dir_, bin_, home_;
};

TEST_F(DesktopOpenerTest, PassesTheAddressAsTheOnlyArgumentWithoutAShell) {
    const fs::path record = dir_ / "args";
    InstallOpener("printf '%s\\n' \"$#\" > '" + record.string() + "'\nprintf '%s' \"$1\" >> '" +
                  record.string() + "'");
    const std::vector<std::string> addresses = {
        "https://example.test/tavra",
        "https://x.test/a;touch $HOME/pwned`touch $HOME/pwned2`&b=$(touch $HOME/pwned3)|c",
        "https://x.test/ spaced 'quoted' \"double\" *glob* ~ > redirect",
    };
    for (const std::string& address : addresses) {
        SCOPED_TRACE(address);
        fs::remove(record);
        const std::size_t before = VerdictCount();
        EXPECT_TRUE(opener_.Open(address));
        ASSERT_TRUE(Eventually([&] { return VerdictCount() > before; }));
        EXPECT_EQ(ReadFile(record), "1\n" + address);
    }
    EXPECT_TRUE(fs::is_empty(home_)) << "something ran besides the opener";
    EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(DesktopOpenerTest, JudgesEachOpenerByItsExitWithinTheGracePeriod) {
    struct Case {
        const char* name;
        const char* body;
        bool succeeded;
    };
    const Case cases[] = {
        {"success", "exit 0", true},
        {"failure", "exit 3", false},
        {"killed", "kill -9 $$", false},
        {"failure after the grace period", "sleep 1; exit 3", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstallOpener(c.body);
        const std::size_t before = VerdictCount();
        EXPECT_TRUE(opener_.Open("https://example.test/"));
        ASSERT_TRUE(Eventually([&] { return VerdictCount() > before; }));
        EXPECT_EQ(Verdicts().back(), c.succeeded);
    }
}

TEST_F(DesktopOpenerTest, FailsAtOnceWhenNoOpenerIsInstalled) {
    setenv("PATH", bin_.c_str(), 1);  // an empty folder
    EXPECT_FALSE(opener_.Open("https://example.test/"));
}

// Hung openers: the call returns at once, one thread watches all of them, and each is reaped
// as soon as it ends, leaving no zombie.
TEST_F(DesktopOpenerTest, WatchesHungOpenersFromOneThreadAndReapsThemWhenTheyEnd) {
    const fs::path pids = dir_ / "pids";
    const fs::path release = dir_ / "release";
    InstallOpener("echo $$ >> '" + pids.string() + "'\nwhile [ ! -e '" + release.string() +
                  "' ]; do sleep 0.05; done");
    const std::size_t threadsBefore = Threads();
    constexpr int kOpeners = 8;
    for (int i = 0; i < kOpeners; ++i) {
        const auto start = std::chrono::steady_clock::now();
        // Addresses of their own: a second open of an address still being opened starts nothing.
        EXPECT_TRUE(opener_.Open("https://example.test/" + std::to_string(i)));
        // Well below the grace period: the call never waits for the opener.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    }
    EXPECT_EQ(Threads(), threadsBefore + 1);
    ASSERT_TRUE(Eventually([&] { return VerdictCount() == kOpeners; }))
        << "judged once the grace period ended";
    EXPECT_EQ(Verdicts(), std::vector<bool>(kOpeners, true));

    std::vector<std::string> procs;
    ASSERT_TRUE(Eventually([&] {
        std::istringstream in(ReadFile(pids));
        procs.clear();
        for (std::string pid; in >> pid;) procs.push_back("/proc/" + pid);
        return procs.size() == kOpeners;
    }));
    std::ofstream(release).put('\n');
    for (const std::string& proc : procs)
        EXPECT_TRUE(Eventually([&] { return !fs::exists(proc); })) << ReadFile(proc + "/status");
    EXPECT_EQ(VerdictCount(), std::size_t{kOpeners}) << "one verdict each";
}

// Presses on a link while its opener has not answered yet (a slow failure, a browser starting)
// start no opener of their own: one opener, one verdict. Once judged, the address opens anew.
TEST_F(DesktopOpenerTest, StartsOneOpenerForAnAddressAwaitingItsVerdict) {
    const fs::path starts = dir_ / "starts";
    InstallOpener("echo \"$1\" >> '" + starts.string() + "'\nsleep 0.2\nexit 1");
    const auto lines = [&] {
        std::istringstream in(ReadFile(starts));
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    };
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(opener_.Open("https://example.test/a"));
    EXPECT_TRUE(opener_.Open("https://example.test/b"));
    ASSERT_TRUE(Eventually([&] { return VerdictCount() == 2; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(600));  // past any second opener's end
    EXPECT_EQ(Verdicts(), (std::vector<bool>{false, false}));
    auto started = lines();
    std::sort(started.begin(), started.end());
    EXPECT_EQ(started,
              (std::vector<std::string>{"https://example.test/a", "https://example.test/b"}));

    EXPECT_TRUE(opener_.Open("https://example.test/a"));
    ASSERT_TRUE(Eventually([&] { return VerdictCount() == 3; }));
    EXPECT_EQ(lines().size(), 3u);
}

// What the game set in its environment for itself (SDL's window class) stays out of the
// opener's, lest an SDL program it starts take the game's window class; the rest passes on.
TEST_F(DesktopOpenerTest, GivesTheOpenerTheEnvironmentTheGameWasStartedWith) {
    SavedVariable own("TAVRA_TEST_OWN"), inherited("TAVRA_TEST_INHERITED");
    setenv("TAVRA_TEST_OWN", "game", 1);
    setenv("TAVRA_TEST_INHERITED", "desktop", 1);
    std::atomic<int> verdicts{0};
    platform::DesktopOpener opener([&](bool) { ++verdicts; }, std::chrono::milliseconds(400),
                                   {"TAVRA_TEST_OWN"});
    const fs::path record = dir_ / "env";
    InstallOpener(
        "printf '%s %s' \"${TAVRA_TEST_OWN-unset}\" \"${TAVRA_TEST_INHERITED-unset}\" > '" +
        record.string() + "'");
    EXPECT_TRUE(opener.Open("https://example.test/"));
    ASSERT_TRUE(Eventually([&] { return verdicts == 1; }));
    EXPECT_EQ(ReadFile(record), "unset desktop");
}

TEST_F(DesktopOpenerTest, KeepsTheGamesFilesFromTheOpener) {
    // A descriptor without close-on-exec, like a library's connection might be.
    const int fd = open("/dev/null", O_RDONLY);
    ASSERT_GE(fd, 3);
    const fs::path record = dir_ / "fd";
    InstallOpener("if [ -e /proc/$$/fd/" + std::to_string(fd) +
                  " ]; then echo open; else echo closed; fi > '" + record.string() + "'");
    EXPECT_TRUE(opener_.Open("https://example.test/"));
    close(fd);
    ASSERT_TRUE(Eventually([&] { return VerdictCount() == 1; }));
    EXPECT_EQ(ReadFile(record), "closed\n");
}

}  // namespace
