// HiDPI bench: what drawing the frame as 2 x 2 and 3 x 3 blocks costs, whole and for one move.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/common/scale_frame.h"

namespace {

constexpr int kWidth = 761, kHeight = 562;

// Median microseconds of one ScaleFrame call over `rounds` calls.
double MedianMicroseconds(const std::vector<std::uint32_t>& frame, platform::Rect changed,
                          int scale, int rounds) {
    std::vector<std::uint32_t> surface(static_cast<std::size_t>(kWidth) * scale * kHeight * scale);
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        platform::common::ScaleFrame({frame.data(), kWidth, kHeight}, changed, scale,
                                     surface.data(), kWidth * scale * 4);
        times.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::nth_element(times.begin(), times.begin() + rounds / 2, times.end());
    // The surface is read back so the copies cannot be dropped as unused.
    if (surface[surface.size() / 2] == 0xFFFFFFFFu) std::puts("");
    return times[static_cast<std::size_t>(rounds / 2)];
}

}  // namespace

int main() {
    std::vector<std::uint32_t> frame(static_cast<std::size_t>(kWidth) * kHeight);
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFFu;
    // A move repaints the two board cells it swaps and the move counter.
    const platform::Rect move{2, 2, 280, 140};
    std::printf("%-28s %12s %12s\n", "scale", "whole frame", "one move");
    for (int scale : {1, 2, 3}) {
        const double whole = MedianMicroseconds(frame, {0, 0, kWidth, kHeight}, scale, 200);
        const double part = MedianMicroseconds(frame, move, scale, 200);
        std::printf("%d x %d blocks (%4d x %4d)     %9.0f us %9.0f us\n", scale, scale,
                    kWidth * scale, kHeight * scale, whole, part);
    }
    return 0;
}
