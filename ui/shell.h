// The desktop shell: hands an address to the desktop's default handler.
#pragma once

#include <functional>
#include <string>

namespace ui {

// Opens `address` with the desktop's handler, without waiting for it. `failed` runs when it
// cannot: at once when the handler refuses straight away, or later from the message loop when
// the desktop reports a failure after the call returned.
void ShellOpen(const std::string& address, std::function<void()> failed);

}  // namespace ui
