// Starts the desktop's opener (xdg-open) for an address, without waiting for what it opens.
#pragma once

#include <string>

namespace platform {

// Runs `xdg-open address` (found through PATH, never through a shell). False when it
// could not be started or exited with a failure within a short grace period; an opener
// still running after that counts as success and is reaped in the background.
bool OpenWithDesktop(const std::string& address);

}  // namespace platform
