// The resources the page makes instead of downloading: the sounds, from their generators.
#include <cstdint>
#include <span>
#include <vector>

#include "chime.h"
#include "knock.h"

namespace assets {

std::span<const std::uint8_t> MadeCompletionSound() {
    static const std::vector<std::uint8_t> wave = CompletionWave();
    return wave;
}

std::span<const std::uint8_t> MadeMoveSound() {
    static const std::vector<std::uint8_t> wave = MoveWave();
    return wave;
}

}  // namespace assets
