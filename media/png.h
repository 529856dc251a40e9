// PNG writing, for the desktop icons installed beside the game.
#pragma once

#include <cstdint>
#include <vector>

#include "media/image.h"

namespace media {

// An RGBA PNG of the image (alpha from 0xAARRGGBB), deflate-stored: icons are small.
std::vector<std::uint8_t> EncodePng(const Image& image);

}  // namespace media
