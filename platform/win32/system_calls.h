// The system services the Windows backend calls by name, as a table a test may replace.
//
// Plain types stand in for HMODULE and HWND so that this header needs no <windows.h>.
#pragma once

#include <cstdint>

namespace platform::win32 {

struct SystemCalls {
    // PlaySoundA(sound, module, flags); the result is the system's BOOL.
    int (*playSound)(const char* sound, void* module, unsigned long flags);
    // ShellExecuteA(owner, verb, file, parameters, directory, show); the result is the
    // instance handle as a number, greater than 32 on success.
    std::intptr_t (*shellExecute)(void* owner, const char* verb, const char* file,
                                  const char* parameters, const char* directory, int show);
};

// The table in use: the real functions unless a test put others in.
SystemCalls& Calls();

}  // namespace platform::win32
