// The title bar the toolkit draws over a window where the desktop draws none: its parts' places.
#pragma once

#include "ui/types.h"

namespace ui {

enum class TitleBarPart { None, Caption, Minimise, Close };

struct TitleBarLayout {
    static constexpr int kHeight = 20;
    static constexpr int kButtonWidth = 18, kButtonHeight = 16;

    int width = 0;          // the window's, in layout pixels
    bool minimise = false;  // the main window's; a box cannot be minimised

    TRect Bar() const { return {0, 0, width, kHeight}; }
    TRect CloseButton() const {
        return Bounds(width - 2 - kButtonWidth, 2, kButtonWidth, kButtonHeight);
    }
    TRect MinimiseButton() const {
        return minimise ? CloseButton().Offset(-kButtonWidth - 2, 0) : TRect{};
    }
    TitleBarPart At(int x, int y) const {
        if (!Bar().Contains(x, y)) return TitleBarPart::None;
        if (CloseButton().Contains(x, y)) return TitleBarPart::Close;
        if (MinimiseButton().Contains(x, y)) return TitleBarPart::Minimise;
        return TitleBarPart::Caption;
    }
};

}  // namespace ui
