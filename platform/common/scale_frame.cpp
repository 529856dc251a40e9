// Frame scaling by whole pixels: each layout pixel copied into a block.
#include "platform/common/scale_frame.h"

#include <cstddef>
#include <cstring>

#include "platform/common/geometry.h"

namespace platform::common {

// Layout pixel (x, y) fills the block whose top-left is device pixel (x * scale, y * scale); pitch
// is in bytes, so rows are addressed through a byte pointer.
void ScaleFrame(FrameView frame, Rect changed, int scale, std::uint32_t* dest, int destPitch) {
    const Rect part = common::ClipToFrame(changed, frame.width, frame.height);
    // A scale below 1, or a changed part with nothing inside the frame, writes nothing.
    if (common::IsEmpty(part) || scale < 1) return;
    const int left = part.x, top = part.y, right = part.x + part.width,
              bottom = part.y + part.height;
    // One destination row of the changed span, e.g. 10 layout pixels at scale 2 give 80 bytes.
    const std::size_t rowBytes =
        static_cast<std::size_t>(right - left) * scale * sizeof(std::uint32_t);
    auto* base = reinterpret_cast<unsigned char*>(dest);
    for (int y = top; y < bottom; ++y) {
        // Source rows lie exactly frame.width pixels apart.
        const std::uint32_t* source = frame.pixels + static_cast<std::ptrdiff_t>(y) * frame.width;
        auto* first = reinterpret_cast<std::uint32_t*>(base + static_cast<std::ptrdiff_t>(y) *
                                                                  scale * destPitch) +
                      static_cast<std::ptrdiff_t>(left) * scale;
        std::uint32_t* out = first;
        for (int x = left; x < right; ++x) {
            const std::uint32_t pixel = source[x];
            for (int i = 0; i < scale; ++i) *out++ = pixel;
        }
        // The other rows of the block are copies of the first.
        for (int i = 1; i < scale; ++i) {
            // The destination must have room for scale rows of destPitch bytes below each block's
            // first row, and destPitch must be at least rowBytes so the copies do not overlap.
            std::memcpy(reinterpret_cast<unsigned char*>(first) +
                            static_cast<std::ptrdiff_t>(i) * destPitch,
                        first, rowBytes);
        }
    }
}

}  // namespace platform::common
