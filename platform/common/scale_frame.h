// HiDPI drawing: the frame with every layout pixel as an N x N block, as every backend shows it.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace platform::common {

// Copies the `changed` part of a 0x00RRGGBB frame into a 32-bit destination of the same pixel
// layout `scale` times as large; `destPitch` counts bytes. `changed` is clipped to the frame.
void ScaleFrame(FrameView frame, Rect changed, int scale, std::uint32_t* dest, int destPitch);

}  // namespace platform::common
