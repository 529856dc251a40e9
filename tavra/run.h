// The game's run on a platform, and the program's answer to how it went.
#pragma once

#include <string>

#include "platform/platform.h"

namespace tavra {

// How a fatal fault reaches the player once the program has worded it.
using ShowFatal = void (*)(const std::string& reason);

// Runs the game on `platform` until its main window closes; returns the exit status. Null
// `platform`: the desktop could not be reached, for the reason in `startError`. The one place
// that says a fatal fault: one line, through `show` (stderr when none), and status 1; a quit or
// a close is status 0.
int Run(platform::Platform* platform, const std::string& startError, ShowFatal show = nullptr);

}  // namespace tavra
