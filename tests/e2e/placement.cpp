// Finding the game's layout on a screen by its counter panels, and sampling it back.
#include "placement.h"

#include <algorithm>
#include <climits>

namespace e2e {
namespace {

constexpr int kLayoutWidth = kClientWidth, kLayoutHeight = kClientHeight;
constexpr Rgb kCounterPanel{64, 0, 64};
// The panels' inner area in the layout (inside their 1-pixel lowered edge): the left edge of
// the move counter's and the top of both.
constexpr int kPanelsLeft = designed::kMovesCounter.left + 1,
              kPanelsTop = designed::kMovesCounter.top + 1,
              kPanelsRight = designed::kTimeCounter.left + designed::kTimeCounter.width - 1;

}  // namespace

std::optional<Placement> Locate(const Image& screen, int scale) {
    if (!screen.Valid()) return std::nullopt;
    int left = INT_MAX, top = INT_MAX, right = -1;
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x)
            if (screen.At(x, y) == kCounterPanel) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x + 1);
            }
    // Both panels, at this scale, or something else of their colour.
    if (right < 0 || right - left != (kPanelsRight - kPanelsLeft) * scale) return std::nullopt;
    return Placement{left - kPanelsLeft * scale, top - kPanelsTop * scale, scale};
}

Image Layout(const Image& screen, const Placement& at) {
    Image layout;
    if (at.x < 0 || at.y < 0 || at.ScreenX(kLayoutWidth) > screen.width ||
        at.ScreenY(kLayoutHeight) > screen.height)
        return layout;
    layout.width = kLayoutWidth;
    layout.height = kLayoutHeight;
    layout.rgb.reserve(static_cast<std::size_t>(kLayoutWidth) * kLayoutHeight * 3);
    for (int y = 0; y < kLayoutHeight; ++y)
        for (int x = 0; x < kLayoutWidth; ++x) {
            const Rgb p = screen.At(at.ScreenX(x), at.ScreenY(y));
            layout.rgb += static_cast<char>(p.r);
            layout.rgb += static_cast<char>(p.g);
            layout.rgb += static_cast<char>(p.b);
        }
    return layout;
}

bool WholeBlocks(const Image& screen, const Placement& at) {
    const Image layout = Layout(screen, at);
    if (!layout.Valid()) return false;
    for (int y = 0; y < kLayoutHeight * at.scale; ++y)
        for (int x = 0; x < kLayoutWidth * at.scale; ++x)
            if (!(screen.At(at.x + x, at.y + y) == layout.At(x / at.scale, y / at.scale)))
                return false;
    return true;
}

}  // namespace e2e
