// OpenWithDesktop against stand-in xdg-open scripts found through PATH.
#include "platform/desktop_opener.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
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

    test_support::TempDir temp_;
    SavedVariable path_{"PATH"};
    SavedVariable homeVariable_{"HOME"};
    fs::path dir_, bin_, home_;
};

TEST_F(DesktopOpenerTest, PassesTheAddressAsTheOnlyArgumentWithoutAShell) {
    const fs::path record = dir_ / "args";
    InstallOpener("printf '%s\\n' \"$#\" > '" + record.string() +
                  "'\nprintf '%s' \"$1\" >> '" + record.string() + "'");
    const std::vector<std::string> addresses = {
        "https://example.test/tavra",
        "https://x.test/a;touch $HOME/pwned`touch $HOME/pwned2`&b=$(touch $HOME/pwned3)|c",
        "https://x.test/ spaced 'quoted' \"double\" *glob* ~ > redirect",
    };
    for (const std::string& address : addresses) {
        SCOPED_TRACE(address);
        fs::remove(record);
        EXPECT_TRUE(platform::OpenWithDesktop(address));
        EXPECT_EQ(ReadFile(record), "1\n" + address);
    }
    EXPECT_TRUE(fs::is_empty(home_)) << "something ran besides the opener";
    EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(DesktopOpenerTest, JudgesTheOpenerByItsExit) {
    struct Case {
        const char* name;
        const char* body;
        bool expected;
    };
    const Case cases[] = {
        {"success", "exit 0", true},
        {"failure", "exit 3", false},
        {"killed", "kill -9 $$", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstallOpener(c.body);
        EXPECT_EQ(platform::OpenWithDesktop("https://example.test/"), c.expected);
    }
}

TEST_F(DesktopOpenerTest, FailsWhenNoOpenerIsInstalled) {
    setenv("PATH", bin_.c_str(), 1);  // an empty folder
    EXPECT_FALSE(platform::OpenWithDesktop("https://example.test/"));
}

TEST_F(DesktopOpenerTest, DoesNotWaitForAnOpenerThatKeepsRunningAndReapsItLater) {
    const fs::path pidFile = dir_ / "pid";
    const fs::path release = dir_ / "release";
    const fs::path finished = dir_ / "finished";
    InstallOpener("echo $$ > '" + pidFile.string() + "'\nwhile [ ! -e '" + release.string() +
                  "' ]; do sleep 0.05; done\ntouch '" + finished.string() + "'");

    EXPECT_TRUE(platform::OpenWithDesktop("https://example.test/"));
    // The opener cannot finish before it is released, so the call did not wait for it.
    EXPECT_FALSE(fs::exists(finished));
    ASSERT_TRUE(Eventually([&] { return !ReadFile(pidFile).empty(); }));
    const std::string proc = "/proc/" + std::to_string(std::stoi(ReadFile(pidFile)));

    std::ofstream(release).put('\n');
    // Once it has exited, nothing of it may stay behind, not even a zombie.
    EXPECT_TRUE(Eventually([&] { return !fs::exists(proc); })) << ReadFile(proc + "/status");
    EXPECT_TRUE(fs::exists(finished));
}

TEST_F(DesktopOpenerTest, KeepsTheGamesFilesFromTheOpener) {
    // A descriptor without close-on-exec, like a library's connection might be.
    const int fd = open("/dev/null", O_RDONLY);
    ASSERT_GE(fd, 3);
    const fs::path record = dir_ / "fd";
    InstallOpener("if [ -e /proc/$$/fd/" + std::to_string(fd) + " ]; then echo open; else echo closed; fi > '" +
                  record.string() + "'");
    EXPECT_TRUE(platform::OpenWithDesktop("https://example.test/"));
    close(fd);
    EXPECT_EQ(ReadFile(record), "closed\n");
}

}  // namespace
