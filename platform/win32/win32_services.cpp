// The Windows backend's calls into the sound player and the shell, as a replaceable table.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
#include <mmsystem.h>
#include <shellapi.h>

#include "platform/win32/system_calls.h"

namespace platform::win32 {
namespace {

int RealPlaySound(const char* sound, void* module, unsigned long flags) {
    return PlaySoundA(sound, static_cast<HMODULE>(module), static_cast<DWORD>(flags));
}

std::intptr_t RealShellExecute(void* owner, const char* verb, const char* file,
                               const char* parameters, const char* directory, int show) {
    return reinterpret_cast<std::intptr_t>(
        ShellExecuteA(static_cast<HWND>(owner), verb, file, parameters, directory, show));
}

}  // namespace

SystemCalls& Calls() {
    static SystemCalls calls{RealPlaySound, RealShellExecute};
    return calls;
}

}  // namespace platform::win32
