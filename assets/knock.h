// The move sound, synthesised: the same samples wherever it is made.
#pragma once

#include <cstdint>
#include <vector>

namespace assets {

constexpr int kKnockRate = 22050;  // samples a second, two channels

// A block sliding into place: a quiet brush of noise, then the knock of wood on wood.
// Interleaved left and right.
std::vector<float> Knock();
// The knock as the game's MOVE WAVE resource: 8-bit mu-law samples.
std::vector<std::uint8_t> MoveWave();

}  // namespace assets
