// The names the Windows backend hands the shell: its shipped files, found from the executable's
// own folder, and addresses in the code page ShellExecuteA reads.
#pragma once

#include <string>

namespace platform::win32 {

// The full path, in UTF-8, of the file `name` beside the running executable. Never relative:
// the shell would resolve a relative path against the current folder, which is not the game's
// when it was started from a shortcut or another folder.
std::string ShippedFilePath(const std::string& name);

// A UTF-8 address in the system's ANSI code page, for ShellExecuteA. A path with a character
// that code page lacks goes by its short (8.3) form where the volume keeps one.
std::string ShellName(const std::string& utf8);

}  // namespace platform::win32
