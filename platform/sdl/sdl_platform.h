// The desktop backend of the platform interface, on SDL2.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace platform {

// Makes SDL's start-up cheaper while it lives. SDL opens Xlib's input method, which parses the
// locale's whole compose table (most of SDL_Init's work); the game takes no text, and keys
// (arrows, keypad, auto-repeat, any layout) come from the keyboard map, not from that table,
// so the table is pointed at an empty file. The environment is changed, so create this before
// the program starts any thread and destroy it once those threads have ended again, after
// CreateSdlPlatform: the player's own setting is back before the game can start a program.
class SdlStartupEnvironment {
public:
    SdlStartupEnvironment();
    ~SdlStartupEnvironment();
    SdlStartupEnvironment(const SdlStartupEnvironment&) = delete;
    SdlStartupEnvironment& operator=(const SdlStartupEnvironment&) = delete;

private:
    std::optional<std::string> saved_;
};

// Null, with a one-line reason in error, when there is no display to open.
std::unique_ptr<Platform> CreateSdlPlatform(std::string& error);

}  // namespace platform
