// The sound player and the shell as the game calls them, and the executable's resources.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#define UNICODE
#include <windows.h>
#include <mmsystem.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "assets/assets.h"
#include "platform/win32/win32_platform.h"
#include "support/files.h"
#include "system_calls_recorder.h"
#include "ui/resources.h"

namespace {

using test_support::Setting;
using win32_testing::SystemCallsRecorder;

class Win32ServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        platform = platform::CreateWin32Platform(error);
        ASSERT_TRUE(platform) << error;
    }
    SystemCallsRecorder recorder;
    std::unique_ptr<platform::Platform> platform;
};

// Resource lookup plus asynchronous playback and nothing else: a sound cuts off the one
// playing, and a name the executable lacks still plays the system's default sound.
TEST_F(Win32ServicesTest, SoundsArePlayedByNameFromTheProgramsOwnModule) {
    for (const char* name : {"MOVE", "DONE", "NOSUCH"}) {
        SCOPED_TRACE(name);
        SystemCallsRecorder::sounds().clear();
        const unsigned char bytes[4] = {'R', 'I', 'F', 'F'};
        platform->PlayWave(name, bytes);
        ASSERT_EQ(SystemCallsRecorder::sounds().size(), 1u);
        const auto& call = SystemCallsRecorder::sounds().front();
        EXPECT_EQ(call.name, name);
        EXPECT_EQ(call.module, static_cast<void*>(GetModuleHandleW(nullptr)));
        EXPECT_EQ(call.flags, static_cast<unsigned long>(SND_RESOURCE | SND_ASYNC));
        EXPECT_EQ(call.flags & SND_NODEFAULT, 0u);
    }
}

TEST_F(Win32ServicesTest, TheShellOpensTheAddressAndOnlyResultsAbove32Succeed) {
    platform::WindowRequest request;
    request.title = "Tavra";
    request.width = 120;
    request.height = 90;
    ASSERT_NE(platform->OpenWindow(request), 0);
    HWND main = FindWindowW(L"TavraWindow", L"Tavra");
    ASSERT_NE(main, nullptr);
    struct Case {
        std::intptr_t result;
        bool opened;
    };
    // 0: out of memory, 2: file not found, 31: no association, 32: a DLL not found.
    for (const Case& c : {Case{0, false}, Case{2, false}, Case{31, false}, Case{32, false},
                          Case{33, true}, Case{42, true}}) {
        SCOPED_TRACE(c.result);
        SystemCallsRecorder::shells().clear();
        SystemCallsRecorder::shellResult() = c.result;
        EXPECT_EQ(platform->OpenAddress("https://tavra.example.org/"), c.opened);
        ASSERT_EQ(SystemCallsRecorder::shells().size(), 1u);
        const auto& call = SystemCallsRecorder::shells().front();
        EXPECT_EQ(call.owner, static_cast<void*>(main));
        EXPECT_EQ(call.verb, "open");
        EXPECT_EQ(call.file, "https://tavra.example.org/");
        EXPECT_EQ(call.parameters, "");
        EXPECT_EQ(call.directory, "");
        EXPECT_EQ(call.show, SW_SHOWNORMAL);
    }
}

// A folder of the build machine, as a Windows path through Wine's drive of the root.
std::string WindowsPath(std::string path) {
    if (!path.empty() && path.front() == '/') path = "Z:" + path;
    return path;
}

struct ModuleFree {
    void operator()(HMODULE module) const { FreeLibrary(module); }
};

// The player looks sounds up as FindResource(module, name, "WAVE") does; the bytes found are
// the generated sounds, and an unknown name is not there (so the default sound plays).
TEST(GameExecutableTest, HoldsTheGeneratedSoundsAsWaveResourcesAndItsIcon) {
    const std::string game = Setting("TAVRA_WINDOWS_GAME"),
                      assets = Setting("TAVRA_WINDOWS_ASSETS");
    ASSERT_FALSE(game.empty() || assets.empty())
        << "TAVRA_WINDOWS_GAME and TAVRA_WINDOWS_ASSETS are set by CTest";
    std::unique_ptr<std::remove_pointer_t<HMODULE>, ModuleFree> module(
        LoadLibraryExA(WindowsPath(game).c_str(), nullptr,
                       LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    ASSERT_TRUE(module) << "cannot load " << game << " (error " << GetLastError() << ")";
    for (const char* name : {"MOVE", "DONE"}) {
        SCOPED_TRACE(name);
        HRSRC found = FindResourceA(module.get(), name, "WAVE");
        ASSERT_NE(found, nullptr);
        const auto* bytes =
            static_cast<const char*>(LockResource(LoadResource(module.get(), found)));
        ASSERT_NE(bytes, nullptr);
        const std::string generated =
            test_support::ReadFile(WindowsPath(assets + "/" + name + ".wav"));
        ASSERT_GT(generated.size(), 44u);
        EXPECT_EQ(std::string(bytes, SizeofResource(module.get(), found)), generated);
    }
    EXPECT_EQ(FindResourceA(module.get(), "NOSUCH", "WAVE"), nullptr);
    EXPECT_NE(FindResourceA(module.get(), "MAINICON", MAKEINTRESOURCEA(14)),
              nullptr);  // RT_GROUP_ICON
}

// The sounds and the icon are in the executable once, as the resources the system looks up:
// the table of embedded files reads them from there instead of carrying a second copy.
TEST(GameExecutableTest, CarriesEachSoundAndTheIconOnce) {
    const std::string game = Setting("TAVRA_WINDOWS_GAME"),
                      assets = Setting("TAVRA_WINDOWS_ASSETS");
    ASSERT_FALSE(game.empty() || assets.empty());
    const std::string exe = test_support::ReadFile(WindowsPath(game));
    for (const char* file : {"MOVE.wav", "DONE.wav", "MAINICON.ico"}) {
        SCOPED_TRACE(file);
        const std::string generated = test_support::ReadFile(WindowsPath(assets + "/" + file));
        ASSERT_GT(generated.size(), 600u);
        // A run of samples or pixels from the middle: no header another file may share.
        const std::string probe = generated.substr(generated.size() / 2, 256);
        int copies = 0;
        for (auto at = exe.find(probe); at != std::string::npos; at = exe.find(probe, at + 1))
            ++copies;
        EXPECT_EQ(copies, 1);
    }
}

// This test program carries the same resources as the game: the table hands out the very sound
// files that were generated. The icon is the window classes' alone (MAINICON): the table has
// none, so nothing decodes it for a window that would not use it.
TEST(GameExecutableTest, TheTableReadsTheSoundsFromTheExecutableAndLeavesTheIcon) {
    const std::string assets = Setting("TAVRA_WINDOWS_ASSETS");
    ASSERT_FALSE(assets.empty());
    for (const char* name : {"MOVE", "DONE"}) {
        SCOPED_TRACE(name);
        const auto bytes = ui::FindIn(assets::ModuleResources(), "WAVE", name);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
                  test_support::ReadFile(WindowsPath(assets + "/" + name + ".wav")));
    }
    EXPECT_TRUE(ui::FindIn(assets::ModuleResources(), "WAVE", "NOSUCH").empty());
    EXPECT_TRUE(ui::FindIn(assets::ModuleResources(), "ICON", "MAINICON").empty());
}

}  // namespace
