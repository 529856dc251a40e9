// The completion chime, synthesised: the same samples wherever it is made.
#pragma once

#include <cstdint>
#include <vector>

namespace assets {

constexpr int kChimeRate = 11025;  // samples a second, one channel

// The puzzle is solved: a bright chime that swells in, then rings away slowly.
std::vector<float> Chime();
// The chime as the game's DONE WAVE resource: 32-bit float samples.
std::vector<std::uint8_t> CompletionWave();

}  // namespace assets
