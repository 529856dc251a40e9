// The desktop shell: hands an address to the desktop's default handler, and addresses the
// program's own shipped files.
#pragma once

#include <functional>
#include <string>

namespace ui {

// Opens `address` with the desktop's handler, without waiting for it. `failed` runs when it
// cannot: at once when the handler refuses straight away, or later from the message loop when
// the desktop reports a failure after the call returned.
void ShellOpen(const std::string& address, std::function<void()> failed);

// The address ShellOpen takes for a file the program ships beside itself, by its plain name.
std::string ShippedFileAddress(const std::string& name);

}  // namespace ui
