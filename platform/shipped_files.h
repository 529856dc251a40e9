// Where the Linux game's shipped files are: a folder fixed relative to its executable.
#pragma once

#include <string>

namespace platform {

// The file:// address of an absolute path, every byte but the unreserved ones and '/' escaped.
std::string FileAddress(const std::string& path);

// The address of the shipped file `name`, in the folder the build placed beside the running
// executable (in the build tree as in the installed package).
std::string ShippedFileAddress(const std::string& name);

}  // namespace platform
