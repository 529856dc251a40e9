// The executable's folder and the ANSI code page, for the shell's sake.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include "platform/win32/shell_paths.h"

namespace platform::win32 {
namespace {

std::wstring Wide(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    std::wstring wide(
        static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0)),
        L'\0');
    if (!wide.empty())
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(),
                            static_cast<int>(wide.size()));
    return wide;
}

// `wide` in `codePage`; `lossy`, where given, says whether a character had no place in it.
std::string Narrow(const std::wstring& wide, UINT codePage, BOOL* lossy) {
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    std::string narrow(static_cast<std::size_t>(WideCharToMultiByte(codePage, 0, wide.data(), size,
                                                                    nullptr, 0, nullptr, nullptr)),
                       '\0');
    if (!narrow.empty())
        WideCharToMultiByte(codePage, 0, wide.data(), size, narrow.data(),
                            static_cast<int>(narrow.size()), nullptr, lossy);
    return narrow;
}

}  // namespace

std::string ShippedFilePath(const std::string& name) {
    // The path may be longer than MAX_PATH (a long folder name under a long profile path).
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return name;
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    path.resize(path.find_last_of(L"\\/") + 1);
    return Narrow(path + Wide(name), CP_UTF8, nullptr);
}

std::string ShellName(const std::string& utf8) {
    const UINT codePage = GetACP();
    // A program whose code page is UTF-8 (its manifest, or the system's setting) reads it as is.
    if (codePage == CP_UTF8) return utf8;
    const std::wstring wide = Wide(utf8);
    BOOL lossy = FALSE;
    std::string ansi = Narrow(wide, codePage, &lossy);
    if (!lossy) return ansi;
    const DWORD needed = GetShortPathNameW(wide.c_str(), nullptr, 0);
    if (needed == 0) return ansi;
    std::wstring shortPath(needed, L'\0');
    shortPath.resize(GetShortPathNameW(wide.c_str(), shortPath.data(), needed));
    lossy = FALSE;
    std::string shortAnsi = Narrow(shortPath, codePage, &lossy);
    return lossy || shortPath.empty() ? ansi : shortAnsi;
}

}  // namespace platform::win32
