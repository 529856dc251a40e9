// The desktop backend of the platform interface, on SDL2.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

namespace platform {

// Null, with a one-line reason in error, when there is no display to open.
std::unique_ptr<Platform> CreateSdlPlatform(std::string& error);

}  // namespace platform
