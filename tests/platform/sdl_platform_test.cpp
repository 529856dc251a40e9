// The SDL backend without a display: start-up, the clock, the missing sound device.
#include "platform/sdl/sdl_platform.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

#include "test_support.h"

namespace {

using test_support::SavedVariable;

TEST(SdlPlatformTest, ReportsAMissingDisplayInOneLine) {
    SavedVariable display("DISPLAY"), wayland("WAYLAND_DISPLAY"), driver("SDL_VIDEODRIVER");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    setenv("SDL_VIDEODRIVER", "x11", 1);
    std::string error;
    EXPECT_EQ(platform::CreateSdlPlatform(error), nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

class DummyVideoTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        std::string error;
        platform_ = platform::CreateSdlPlatform(error);
        ASSERT_NE(platform_, nullptr) << error;
    }
    void TearDown() override { platform_.reset(); }

    SavedVariable driver_{"SDL_VIDEODRIVER"};
    SavedVariable audio_{"SDL_AUDIODRIVER"};
    SavedVariable zone_{"TZ"};
    std::unique_ptr<platform::Platform> platform_;
};

// The SDL window titled `title`, or null; the platform's window ids are its own.
SDL_Window* SdlWindowTitled(const std::string& title) {
    for (Uint32 id = 1; id < 64; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id); w && title == SDL_GetWindowTitle(w)) return w;
    return nullptr;
}

// The colour a window's surface holds at (x, y), as the platform draws it: 0x00RRGGBB.
std::uint32_t SurfacePixel(SDL_Window* window, int x, int y) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface || x >= surface->w || y >= surface->h) return 0xFF000000u;
    const auto* row = static_cast<const std::uint8_t*>(surface->pixels) +
                      static_cast<std::ptrdiff_t>(y) * surface->pitch;
    return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFFu;
}

TEST_F(DummyVideoTest, CreatesAndPresentsWindows) {
    const std::vector<std::uint32_t> icon(16 * 16, 0xFF204080u);
    platform::WindowRequest request = test_support::Request("Tavra", 761, 562);
    request.icon = {icon.data(), 16, 16};
    const platform::WindowId main = platform_->OpenWindow(request);
    ASSERT_NE(main, 0);
    platform::WindowRequest dialogRequest = test_support::Request("Message", 300, 120);
    dialogRequest.role = platform::WindowRole::Dialog;
    dialogRequest.owner = main;
    const platform::WindowId dialog = platform_->OpenWindow(dialogRequest);
    ASSERT_NE(dialog, 0);
    EXPECT_NE(dialog, main);
    SDL_Window* mainWindow = SdlWindowTitled("Tavra");
    ASSERT_NE(mainWindow, nullptr);
    ASSERT_NE(SdlWindowTitled("Message"), nullptr);

    std::vector<std::uint32_t> frame(761 * 562, 0x00336699u);
    frame[20 * 761 + 10] = 0x00FF8000u;
    platform_->Present(main, {frame.data(), 761, 562}, {0, 0, 761, 562});
    EXPECT_EQ(SurfacePixel(mainWindow, 10, 20), 0xFF8000u);
    EXPECT_EQ(SurfacePixel(mainWindow, 760, 561), 0x336699u);
    // A frame larger than the window is clipped to it.
    platform_->Present(dialog, {frame.data(), 761, 562}, {0, 0, 761, 562});
    EXPECT_EQ(SurfacePixel(SdlWindowTitled("Message"), 10, 20), 0xFF8000u);
    EXPECT_EQ(SurfacePixel(SdlWindowTitled("Message"), 299, 119), 0x336699u);

    platform_->DestroyWindow(dialog);
    EXPECT_EQ(SdlWindowTitled("Message"), nullptr);
    // A frame for a window that is gone lands nowhere, the main window least of all.
    const std::vector<std::uint32_t> other(761 * 562, 0x00FFFFFFu);
    platform_->Present(dialog, {other.data(), 761, 562}, {0, 0, 761, 562});
    EXPECT_EQ(SurfacePixel(mainWindow, 10, 20), 0xFF8000u);
    EXPECT_EQ(SurfacePixel(mainWindow, 100, 100), 0x336699u);
}

TEST_F(DummyVideoTest, WaitsNoLongerThanTheDeadline) {
    const std::uint64_t start = platform_->MonotonicMs();
    // Drain whatever start-up produced, then nothing is left to wait for.
    while (platform_->WaitEvent(platform_->MonotonicMs())) {}
    EXPECT_FALSE(platform_->WaitEvent(platform_->MonotonicMs() + 30).has_value());
    EXPECT_GE(platform_->MonotonicMs(), start + 30);
}

TEST_F(DummyVideoTest, CountsLocalTimeInDaysSince1899) {
    struct Zone {
        const char* tz;
        double offsetHours;  // east of Greenwich
    };
    const Zone zones[] = {{"UTC0", 0.0}, {"XST-5:30", 5.5}, {"YST8", -8.0}};
    constexpr double kUnixEpoch = 25569.0;  // 1970-01-01 in days since 1899-12-30
    for (const Zone& zone : zones) {
        SCOPED_TRACE(zone.tz);
        setenv("TZ", zone.tz, 1);
        tzset();
        const double expected =
            kUnixEpoch +
            (static_cast<double>(std::time(nullptr)) + zone.offsetHours * 3600) / 86400;
        EXPECT_NEAR(platform_->LocalDateTime(), expected, 2.0 / 86400);
    }
}

TEST_F(DummyVideoTest, GoesOnSilentlyWithoutASoundDevice) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    const std::vector<std::uint8_t> notEvenAWave = {'R', 'I', 'F', 'F'};
    // The sounds are tried on the player's thread: its complaint is awaited in a file.
    test_support::TempDir temp;
    const auto log = temp.path() / "stderr.txt";
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    const int file = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    dup2(file, STDERR_FILENO);
    close(file);
    platform_->PlayWave("Click", notEvenAWave);
    const bool said =
        test_support::Eventually([&] { return !test_support::ReadFile(log).empty(); });
    for (int i = 0; i < 2; ++i) platform_->PlayWave("Click", notEvenAWave);
    platform_.reset();  // ends the player's thread
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    const std::string text = test_support::ReadFile(log);
    EXPECT_TRUE(said);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
}

// SDL's start-up skips the compose table, and the player's own setting comes back after it,
// so a program the game starts later (the link's browser) sees the environment unchanged.
TEST(SdlPlatformTest, StartUpEnvironmentIsUndoneAfterwards) {
    SavedVariable compose("XCOMPOSEFILE");
    for (const char* before : {static_cast<const char*>(nullptr), "/home/player/.XCompose"}) {
        SCOPED_TRACE(before ? before : "unset");
        if (before) {
            setenv("XCOMPOSEFILE", before, 1);
        } else {
            unsetenv("XCOMPOSEFILE");
        }
        {
            platform::SdlStartupEnvironment environment;
            ASSERT_NE(std::getenv("XCOMPOSEFILE"), nullptr);
            EXPECT_STREQ(std::getenv("XCOMPOSEFILE"), "/dev/null");
        }
        if (before) {
            ASSERT_NE(std::getenv("XCOMPOSEFILE"), nullptr);
            EXPECT_STREQ(std::getenv("XCOMPOSEFILE"), before);
        } else {
            EXPECT_EQ(std::getenv("XCOMPOSEFILE"), nullptr);
        }
    }
}

}  // namespace
