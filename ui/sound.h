// The sound player: plays a WAVE resource of the program asynchronously, by name.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace ui {

// Starts the WAVE resource `name` and returns at once; the newest sound replaces one still
// playing. A name that is not found plays the default sound instead.
void PlaySoundResource(std::string_view name);

// The default sound: a short tone of our own, as a whole RIFF WAVE file.
std::span<const std::uint8_t> DefaultSound();

}  // namespace ui
