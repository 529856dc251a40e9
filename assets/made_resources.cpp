// The resources the page makes instead of downloading: the completion sound, from its generator.
#include <cstdint>
#include <span>
#include <vector>

#include "chime.h"

namespace assets {

std::span<const std::uint8_t> MadeCompletionSound() {
    static const std::vector<std::uint8_t> wave = CompletionWave();
    return wave;
}

}  // namespace assets
