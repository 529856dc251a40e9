// The desktop shell: hands an address to the desktop's default handler.
#pragma once

#include <string>

namespace ui {

// Opens `address` with the desktop's handler, without waiting for it. False on failure.
bool ShellOpen(const std::string& address);

}  // namespace ui
