// Pixel rules for every drawn look of the toolkit.
#include "ui/style_painter.h"

#include <algorithm>
#include <cmath>

#include "ui/fonts.h"

namespace ui::style {

void Frame3D(TCanvas& c, const TRect& r, TColor topLeft, TColor bottomRight) {
    // The right and bottom strokes lie on the last column and row inside r.
    const int right = r.Right - 1, bottom = r.Bottom - 1;
    c.VLine(r.Left, bottom, r.Top, topLeft);          // left edge, bottom corner excluded
    c.HLine(r.Left, right, r.Top, topLeft);           // top edge, right corner excluded
    c.VLine(right, r.Top, bottom, bottomRight);       // right edge
    c.HLine(right, r.Left - 1, bottom, bottomRight);  // bottom edge, left corner included
}

void Bevel(TCanvas& c, const TRect& r, TBevelShape shape, TBevelStyle style) {
    // Lowered only swaps the two colours.
    const TColor light = style == TBevelStyle::Raised ? clBtnHighlight : clBtnShadow;
    const TColor dark = style == TBevelStyle::Raised ? clBtnShadow : clBtnHighlight;
    const int w = r.Width(), h = r.Height();
    switch (shape) {
        case TBevelShape::LeftLine:
            c.VLine(r.Left, r.Top, r.Top + h, light);
            c.VLine(r.Left + 1, r.Top, r.Top + h, dark);
            break;
        case TBevelShape::Frame: {
            // An etched frame: a dark rectangle offset by one under a light one.
            const TRect inner{r.Left + 1, r.Top + 1, r.Left + w, r.Top + h};
            const TRect outer{r.Left, r.Top, r.Left + w - 1, r.Top + h - 1};
            Frame3D(c, inner, dark, dark);
            Frame3D(c, outer, light, light);
            break;
        }
    }
}

// Any cut other than Raised or Lowered draws nothing.
void PanelBevel(TCanvas& c, const TRect& r, TBevelCut outer) {
    if (outer == TBevelCut::Raised) Frame3D(c, r, clBtnHighlight, clBtnShadow);
    if (outer == TBevelCut::Lowered) Frame3D(c, r, clBtnShadow, clBtnHighlight);
}

void DisabledText(TCanvas& c, const TFont& font, int x, int y, std::string_view text) {
    // The highlight goes first, one pixel right and down, so the shadow text covers it except at
    // that offset.
    DrawTextLine(c, font, x + 1, y + 1, text, clBtnHighlight);
    DrawTextLine(c, font, x, y, text, clBtnShadow);
}

// Transparent pixels stay as they are. The others become a luminance weighted 3:6:1 over 10,
// keeping their alpha byte: below 200 they turn to the shadow colour, otherwise to the transparent
// colour so they vanish. For example, white gives 255 and vanishes, while pure red gives 76 and
// turns to shadow.
static media::Image Greyed(const media::Image& glyph, TColor transparent) {
    media::Image out = glyph;
    for (auto& p : out.pixels) {
        if ((p & 0xFFFFFF) == transparent) continue;
        const unsigned lum = (((p >> 16) & 0xFF) * 3 + ((p >> 8) & 0xFF) * 6 + (p & 0xFF)) / 10;
        p = (p & 0xFF000000u) | (lum < 200 ? clBtnShadow : transparent);
    }
    return out;
}

void FlatButton(TCanvas& c, const TRect& r, ButtonLook look, std::string_view caption,
                const TFont& font, const media::Image* glyph) {
    // A border appears only while enabled and hovered: sunken when also pressed, raised otherwise.
    // A press dragged off the button looks raised.
    if (look.enabled && look.pressed && look.hovered)
        Frame3D(c, r, clBtnShadow, clBtnHighlight);
    else if (look.enabled && look.hovered)
        Frame3D(c, r, clBtnHighlight, clBtnShadow);

    const int spacing = 4;
    const int textW = caption.empty() ? 0 : TextWidth(font, caption);
    const int glyphW = glyph != nullptr ? glyph->width : 0;
    // The 4-pixel gap is counted only when there are both a glyph and a caption.
    const int totalW = textW + glyphW + (glyphW > 0 && textW > 0 ? spacing : 0);
    const int shift = (look.enabled && look.pressed && look.hovered) ? 1 : 0;
    // The +1 rounds the centring up: a width of 23 with totalW 16 starts 4 pixels in.
    int x = r.Left + (r.Width() - totalW + 1) / 2 + shift;
    if (glyph != nullptr) {
        // The transparent colour is the glyph's bottom-left pixel without its alpha byte. A glyph
        // with no pixels uses 0.
        const TColor transparent = glyph->width <= 0 || glyph->height <= 0
                                       ? 0
                                       : glyph->At(0, glyph->height - 1) & 0xFFFFFF;
        const int gy = r.Top + (r.Height() - glyph->height + 1) / 2 + shift;
        if (look.enabled)
            c.DrawTransparent(x, gy, *glyph, transparent);
        else
            c.DrawTransparent(x, gy, Greyed(*glyph, transparent), transparent);
        x += glyphW + (textW > 0 ? spacing : 0);
    }
    if (textW > 0) {
        const int ty = r.Top + (r.Height() - LineHeight(font) + 1) / 2 + shift;
        if (look.enabled)
            DrawTextLine(c, font, x, ty, caption, font.Color);
        else
            DisabledText(c, font, x, ty, caption);
    }
}

void PushButton(TCanvas& c, const TRect& r, bool pressed, bool isDefault, std::string_view caption,
                const TFont& font) {
    // The default outline takes the outer pixel, and the bevel is drawn one pixel inside it.
    c.FillRect(r, clBtnFace);
    TRect b = r;
    if (isDefault) {
        Frame3D(c, b, clBlack, clBlack);
        b = b.Inflate(-1);
    }
    // When pressed there is a single shadow line. When raised there are two rings: highlight and
    // dark shadow outside, face and shadow inside.
    if (pressed) {
        Frame3D(c, b, clBtnShadow, clBtnShadow);
    } else {
        Frame3D(c, b, clBtnHighlight, cl3DDkShadow);
        Frame3D(c, b.Inflate(-1), clBtnFace, clBtnShadow);
    }
    const int shift = pressed ? 1 : 0;
    // The caption is centred on the whole r, not the inset b, and shifts by one pixel when
    // pressed.
    const int tx = r.Left + (r.Width() - TextWidth(font, caption) + 1) / 2 + shift;
    const int ty = r.Top + (r.Height() - LineHeight(font) + 1) / 2 + shift;
    DrawTextLine(c, font, tx, ty, caption, font.Color);
    if (isDefault) {
        // Dotted focus rectangle inside the border.
        const TRect f = r.Inflate(-4);
        for (int x = f.Left; x < f.Right; x += 2) {
            c.SetPixel(x, f.Top, clBlack);
            c.SetPixel(x, f.Bottom - 1, clBlack);
        }
        for (int y = f.Top; y < f.Bottom; y += 2) {
            c.SetPixel(f.Left, y, clBlack);
            c.SetPixel(f.Right - 1, y, clBlack);
        }
    }
}

void CheckBox(TCanvas& c, const TRect& r, bool checked, bool enabled) {
    // A sunken white box filling the control, with a tick when checked.
    c.FillRect(r, enabled ? clWhite : clBtnFace);
    Frame3D(c, r, clBtnShadow, clBtnHighlight);
    Frame3D(c, r.Inflate(-1), cl3DDkShadow, clBtnFace);
    if (!checked) return;
    const TColor ink = enabled ? clBlack : clBtnShadow;
    // The tick: down-right for two steps then up-right, three pixels thick.
    const int x0 = r.Left + (r.Width() - 7) / 2, y0 = r.Top + (r.Height() - 7) / 2 + 2;
    const int ys[7] = {0, 1, 2, 1, 0, -1, -2};
    for (int i = 0; i < 7; ++i)
        for (int t = 0; t < 3; ++t) c.SetPixel(x0 + i, y0 + ys[i] + t, ink);
}

void ErrorIcon(TCanvas& c, int x, int y) {
    // A red disc with a white cross, 32 x 32.
    const double cx = x + 15.5, cy = y + 15.5;
    for (int py = y; py < y + 32; ++py)
        for (int px = x; px < x + 32; ++px) {
            const double d = std::hypot(px - cx, py - cy);
            if (d <= 15.0) c.SetPixel(px, py, d > 13.5 ? RGB(150, 0, 0) : RGB(220, 30, 30));
        }
    // Two diagonals of 13 steps crossing at (x + 16, y + 16), each three pixels wide across.
    for (int i = -6; i <= 6; ++i)
        for (int t = -1; t <= 1; ++t) {
            c.SetPixel(x + 16 + i + t, y + 16 + i, clWhite);
            c.SetPixel(x + 16 + i + t, y + 16 - i, clWhite);
        }
}

namespace {

// A caption button, raised or pushed in, with its glyph drawn by `glyph` at the top-left of its
// 8 x 7 cell.
template <class Glyph>
void CaptionButton(TCanvas& c, const TRect& r, bool pressed, Glyph glyph) {
    c.FillRect(r, clBtnFace);
    // A pressed button swaps the ring colours so it looks sunk, and its glyph moves one pixel
    // right and down.
    if (pressed) {
        Frame3D(c, r, cl3DDkShadow, clBtnHighlight);
        Frame3D(c, r.Inflate(-1), clBtnShadow, clBtnFace);
    } else {
        Frame3D(c, r, clBtnHighlight, cl3DDkShadow);
        Frame3D(c, r.Inflate(-1), clBtnFace, clBtnShadow);
    }
    const int shift = pressed ? 1 : 0;
    glyph(r.Left + (r.Width() - 8) / 2 + shift, r.Top + (r.Height() - 7) / 2 + shift);
}

// Linear blend per channel, truncated. Going from 0x0a to 0xa6 at 50 of 100 gives 10 + 156 * 50 /
// 100 = 88. An `of` of zero or less is treated as 1, and any bits above the three colour bytes are
// dropped.
TColor Mix(TColor from, TColor to, int at, int of) {
    const auto channel = [&](int shift) {
        const int a = static_cast<int>((from >> shift) & 0xFF);
        const int b = static_cast<int>((to >> shift) & 0xFF);
        return static_cast<TColor>(a + (b - a) * at / std::max(of, 1)) << shift;
    };
    return channel(16) | channel(8) | channel(0);
}

}  // namespace

void TitleBar(TCanvas& c, const TitleBarLayout& layout, std::string_view title, bool active,
              TitleBarPart pressed) {
    // The classic desktop's caption: a band shading left to right, the title in white.
    const TRect bar = layout.Bar();
    const TColor left = active ? RGB(0x0a, 0x24, 0x6a) : RGB(0x80, 0x80, 0x80);
    const TColor right = active ? RGB(0xa6, 0xca, 0xf0) : RGB(0xc0, 0xc0, 0xc0);
    // Dividing by Width() - 1 makes the last column exactly the right-hand colour.
    for (int x = bar.Left; x < bar.Right; ++x)
        c.VLine(x, bar.Top, bar.Bottom, Mix(left, right, x - bar.Left, bar.Width() - 1));
    TFont font;
    font.Height = 11;
    font.Bold = true;
    const TRect buttons = layout.minimise ? layout.MinimiseButton() : layout.CloseButton();
    // The clip ends 2 pixels before the leftmost button, so a long title stops short of the
    // buttons.
    TCanvas text = c.Clipped({bar.Left, bar.Top, buttons.Left - 2, bar.Bottom});
    DrawTextLine(text, font, 6, (bar.Height() - LineHeight(font) + 1) / 2, title,
                 active ? clWhite : RGB(0xd4, 0xd0, 0xc8));
    CaptionButton(c, layout.CloseButton(), pressed == TitleBarPart::Close, [&](int x, int y) {
        // A cross of two-pixel strokes.
        for (int i = 0; i < 7; ++i) {
            c.HLine(x + i, x + i + 2, y + i, clBlack);
            c.HLine(x + 6 - i, x + 8 - i, y + i, clBlack);
        }
    });
    if (layout.minimise)
        CaptionButton(c, layout.MinimiseButton(), pressed == TitleBarPart::Minimise,
                      [&](int x, int y) { c.FillRect(Bounds(x + 1, y + 5, 6, 2), clBlack); });
}

}  // namespace ui::style
