// The sound player and the shell as the game calls them, and the executable's resources.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#define UNICODE
#include <windows.h>
#include <mmsystem.h>

#include <gtest/gtest.h>

#include <algorithm>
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
        EXPECT_EQ(platform->OpenAddress("https://example.net/tavra/"), c.opened);
        ASSERT_EQ(SystemCallsRecorder::shells().size(), 1u);
        const auto& call = SystemCallsRecorder::shells().front();
        EXPECT_EQ(call.owner, static_cast<void*>(main));
        EXPECT_EQ(call.verb, "open");
        EXPECT_EQ(call.file, "https://example.net/tavra/");
        EXPECT_EQ(call.parameters, "");
        EXPECT_EQ(call.directory, "");
        EXPECT_EQ(call.show, SW_SHOWNORMAL);
    }
}

// The shipped help page is addressed by the executable's own folder, whatever the current one:
// the shell would resolve a relative name against the current folder, which is not the game's
// when a shortcut or another program started it.
TEST_F(Win32ServicesTest, AShippedFileIsAddressedByTheExecutablesFolder) {
    std::wstring self(32768, L'\0');
    self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
    const std::wstring folder = self.substr(0, self.find_last_of(L'\\') + 1);
    std::wstring before(MAX_PATH, L'\0');
    before.resize(GetCurrentDirectoryW(MAX_PATH, before.data()));
    wchar_t temp[MAX_PATH];
    ASSERT_NE(GetTempPathW(MAX_PATH, temp), 0u);
    ASSERT_NE(folder, temp);
    for (const wchar_t* current : {before.c_str(), static_cast<const wchar_t*>(temp)}) {
        ASSERT_TRUE(SetCurrentDirectoryW(current));
        const std::string address = platform->ShippedFileAddress("help.html");
        const int size = MultiByteToWideChar(CP_UTF8, 0, address.data(),
                                             static_cast<int>(address.size()), nullptr, 0);
        std::wstring wide(static_cast<std::size_t>(size), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, address.data(), static_cast<int>(address.size()),
                            wide.data(), size);
        EXPECT_EQ(wide, folder + L"help.html") << "from the current folder " << address;
    }
    SetCurrentDirectoryW(before.c_str());
}

// The shell reads its file in the system's ANSI code page; the platform's addresses are UTF-8.
TEST_F(Win32ServicesTest, TheShellIsGivenTheAddressInTheAnsiCodePage) {
    if (GetACP() != 1252)
        GTEST_SKIP() << "the cases are written for code page 1252, not " << GetACP();
    struct Case {
        const char* utf8;
        const char* ansi;
    };
    for (const Case& c :
         {Case{"C:\\Games\\Tavra\\help.html", "C:\\Games\\Tavra\\help.html"},
          Case{"C:\\Users\\Zo\xC3\xAB\\Tavra\\help.html", "C:\\Users\\Zo\xEB\\Tavra\\help.html"},
          Case{"C:\\Spiele\\Gr\xC3\xBC\xC3\x9F\xE2\x82\xAC\\help.html",
               "C:\\Spiele\\Gr\xFC\xDF\x80\\help.html"}}) {
        SCOPED_TRACE(c.utf8);
        SystemCallsRecorder::shells().clear();
        SystemCallsRecorder::shellResult() = 42;
        EXPECT_TRUE(platform->OpenAddress(c.utf8));
        ASSERT_EQ(SystemCallsRecorder::shells().size(), 1u);
        EXPECT_EQ(SystemCallsRecorder::shells().front().file, c.ansi);
    }
}

// A character the code page lacks: the shell gets the file's short name, which leads to it.
TEST_F(Win32ServicesTest, APathTheCodePageCannotSayGoesByItsShortName) {
    wchar_t temp[MAX_PATH];
    ASSERT_NE(GetTempPathW(MAX_PATH, temp), 0u);
    const std::wstring folder = std::wstring(temp) + L"Tavra \x03A9\x4E2D";
    const std::wstring page = folder + L"\\help.html";
    CreateDirectoryW(folder.c_str(), nullptr);
    HANDLE file = CreateFileW(page.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    char utf8[4 * MAX_PATH];
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, page.c_str(), -1, utf8, sizeof utf8, nullptr, nullptr);
    ASSERT_GT(length, 0);
    SystemCallsRecorder::shells().clear();
    SystemCallsRecorder::shellResult() = 42;
    EXPECT_TRUE(platform->OpenAddress(utf8));
    ASSERT_EQ(SystemCallsRecorder::shells().size(), 1u);
    const std::string given = SystemCallsRecorder::shells().front().file;
    ASSERT_TRUE(std::all_of(given.begin(), given.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x80;
    })) << given;
    // The name given leads to the same file.
    wchar_t found[MAX_PATH];
    const DWORD foundLength =
        GetLongPathNameW(std::wstring(given.begin(), given.end()).c_str(), found, MAX_PATH);
    EXPECT_EQ(std::wstring(found, foundLength), page) << given;
    DeleteFileW(page.c_str());
    RemoveDirectoryW(folder.c_str());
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
