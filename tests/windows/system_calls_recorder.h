// Stand-ins for the sound player and the shell that record each call, swapped in for one test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/system_calls.h"

namespace win32_testing {

struct SoundCall {
    std::string name;
    void* module;
    unsigned long flags;
};

struct ShellCall {
    void* owner;
    std::string verb, file, parameters, directory;
    int show;
};

// Records into static lists (the table holds plain function pointers); restores the real
// functions when it goes.
class SystemCallsRecorder {
public:
    SystemCallsRecorder() : saved_(platform::win32::Calls()) {
        sounds().clear();
        shells().clear();
        shellResult() = 42;
        platform::win32::Calls() = {Sound, Shell};
    }
    ~SystemCallsRecorder() { platform::win32::Calls() = saved_; }
    SystemCallsRecorder(const SystemCallsRecorder&) = delete;
    SystemCallsRecorder& operator=(const SystemCallsRecorder&) = delete;

    static std::vector<SoundCall>& sounds() {
        static std::vector<SoundCall> list;
        return list;
    }
    static std::vector<ShellCall>& shells() {
        static std::vector<ShellCall> list;
        return list;
    }
    // What the stand-in shell returns.
    static std::intptr_t& shellResult() {
        static std::intptr_t result = 42;
        return result;
    }

private:
    static int Sound(const char* name, void* module, unsigned long flags) {
        sounds().push_back({name ? name : "", module, flags});
        return 1;
    }
    static std::intptr_t Shell(void* owner, const char* verb, const char* file,
                               const char* parameters, const char* directory, int show) {
        shells().push_back({owner, verb ? verb : "(null)", file ? file : "(null)",
                            parameters ? parameters : "(null)", directory ? directory : "(null)",
                            show});
        return shellResult();
    }

    platform::win32::SystemCalls saved_;
};

}  // namespace win32_testing
