// Lines on stderr about what goes wrong without ending the game (no sound, no title bars). One
// helper, so that each is one whole line named after the program, written at once. A fatal
// fault is never said here by a backend: it goes back to the program's entry, which says it.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace platform {

inline void Diagnose(std::string_view what) {
    std::string line = "tavra: ";
    line += what;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace platform
