// Small value types shared by the widget layer: colours, rectangles, fonts, mouse and key types.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>

namespace ui {

// 0x00RRGGBB, the framebuffer's pixel format.
using TColor = std::uint32_t;

constexpr TColor RGB(int r, int g, int b) {
    return (static_cast<TColor>(r & 0xFF) << 16) | (static_cast<TColor>(g & 0xFF) << 8) |
           static_cast<TColor>(b & 0xFF);
}

// The desktop's 3-D element colours.
constexpr TColor clBtnFace = RGB(240, 240, 240);
constexpr TColor clBtnHighlight = RGB(255, 255, 255);
constexpr TColor clBtnShadow = RGB(160, 160, 160);
constexpr TColor cl3DDkShadow = RGB(105, 105, 105);
constexpr TColor clWindowText = RGB(0, 0, 0);
constexpr TColor clGrayText = RGB(109, 109, 109);
constexpr TColor clWhite = RGB(255, 255, 255);
constexpr TColor clBlack = RGB(0, 0, 0);

struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;  // Right and Bottom are exclusive

    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool Empty() const { return Right <= Left || Bottom <= Top; }
    bool Contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
    TRect Intersect(const TRect& o) const {
        return {std::max(Left, o.Left), std::max(Top, o.Top), std::min(Right, o.Right),
                std::min(Bottom, o.Bottom)};
    }
    TRect Offset(int dx, int dy) const { return {Left + dx, Top + dy, Right + dx, Bottom + dy}; }
    TRect Inflate(int d) const { return {Left - d, Top - d, Right + d, Bottom + d}; }
    bool operator==(const TRect&) const = default;
};

inline TRect Bounds(int left, int top, int width, int height) {
    return {left, top, left + width, top + height};
}

struct TFont {
    int Height = 19;  // character height in pixels (the em size)
    bool Bold = false;
    TColor Color = clWindowText;

    bool operator==(const TFont&) const = default;
};

enum class TAlignment { LeftJustify, Center };
enum class TBevelCut { None, Lowered, Raised };
enum class TBevelShape { Frame, LeftLine };
enum class TBevelStyle { Lowered, Raised };
enum class TCursor { Default, HandPoint };
enum class TMouseButton { Left, Right, Middle };

// Modifier and button state with an event; the double-click mark rides here as ssDouble.
using TShiftState = unsigned;
constexpr TShiftState ssShift = 1u << 0, ssAlt = 1u << 1, ssCtrl = 1u << 2, ssLeft = 1u << 3,
                      ssRight = 1u << 4, ssMiddle = 1u << 5, ssDouble = 1u << 6;

class TObject {
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TKeyEvent = std::function<void(TObject* Sender, int& Key, TShiftState Shift)>;

// Virtual-key numbers.
constexpr int VK_RETURN = 13, VK_ESCAPE = 27, VK_SPACE = 32, VK_LEFT = 37, VK_UP = 38,
              VK_RIGHT = 39, VK_DOWN = 40;

}  // namespace ui
