// Drawing primitives over the framebuffer; every write is clipped.
#include "ui/canvas.h"

#include <algorithm>
#include <new>
#include <optional>

namespace ui {

// Turns `bounds` into target coordinates and makes its top-left the child's origin; the child's
// clip is the parent's clip cut to those bounds, so a child never draws outside its parent. For
// example, with origin (10,20) and bounds starting at (5,5), the child's origin is (15,25).
TCanvas TCanvas::Child(const TRect& bounds) const {
    TRect abs = bounds.Offset(originX_, originY_);
    return TCanvas(pixels_, width_, abs.Left, abs.Top, abs.Intersect(clip_));
}

// Shifts to target coordinates, then writes only inside the clip.
void TCanvas::SetPixel(int x, int y, TColor c) {
    x += originX_;
    y += originY_;
    if (clip_.Contains(x, y)) Pixel(x, y) = c;
}

// Clips the rectangle once, so the loops below write without a check per pixel.
void TCanvas::FillRect(const TRect& r, TColor c) {
    TRect a = r.Offset(originX_, originY_).Intersect(clip_);
    for (int y = a.Top; y < a.Bottom; ++y)
        for (int x = a.Left; x < a.Right; ++x) Pixel(x, y) = c;
}

// Either direction leaves out `x2`: from 5 to 2 it draws 5, 4 and 3. Each pixel goes through
// SetPixel and is clipped.
void TCanvas::HLine(int x1, int x2, int y, TColor c) {
    if (x2 < x1) {
        for (int x = x1; x > x2; --x) SetPixel(x, y, c);
    } else {
        for (int x = x1; x < x2; ++x) SetPixel(x, y, c);
    }
}

void TCanvas::VLine(int x, int y1, int y2, TColor c) {
    if (y2 < y1) {
        for (int y = y1; y > y2; --y) SetPixel(x, y, c);
    } else {
        for (int y = y1; y < y2; ++y) SetPixel(x, y, c);
    }
}

void TCanvas::StretchDraw(const TRect& dest, const media::Image& picture) {
    if (dest.Empty() || picture.width <= 0 || picture.height <= 0) return;
    TRect abs = dest.Offset(originX_, originY_);
    TRect a = abs.Intersect(clip_);
    if (a.Empty()) return;
    // Columns and rows are measured from the unclipped `abs`, so a partly hidden picture keeps the
    // same scaling as a whole one. For example, a picture 2 wide drawn 4 wide maps offsets 0..3 to
    // source columns 0, 0, 1, 1.
    const long long dw = dest.Width(), dh = dest.Height();
    // The source column of every destination column, worked out once for all rows.
    std::vector<int> columns(static_cast<std::size_t>(a.Width()));
    for (int x = a.Left; x < a.Right; ++x)
        columns[static_cast<std::size_t>(x - a.Left)] =
            static_cast<int>((x - abs.Left) * static_cast<long long>(picture.width) / dw);
    int previous = -1;
    // Worked out only when a picture is enlarged, the one case that repeats rows.
    std::optional<bool> opaque;
    // Copying the row above matches a redraw only if every source pixel was written. With
    // transparent pixels, the row above keeps a different background showing through. Packed
    // pictures have no alpha, so they always count as opaque.
    const auto isOpaque = [&] {
        if (!opaque)
            opaque =
                picture.Packed() || std::all_of(picture.pixels.begin(), picture.pixels.end(),
                                                [](std::uint32_t p) { return (p >> 24) == 0xFF; });
        return *opaque;
    };
    for (int y = a.Top; y < a.Bottom; ++y) {
        const auto sy =
            static_cast<int>((y - abs.Top) * static_cast<long long>(picture.height) / dh);
        TColor* out = &Pixel(a.Left, y);
        if (sy == previous && isOpaque()) {
            // An enlarged picture repeats its rows: copy the one just drawn.
            std::copy_n(out - width_, columns.size(), out);
            continue;
        }
        previous = sy;
        const auto first = static_cast<std::size_t>(sy) * static_cast<std::size_t>(picture.width);
        // Packed rows hold three bytes a pixel and are written with no alpha test.
        if (picture.Packed()) {
            const std::uint8_t* row = &picture.rgb[3 * first];
            for (std::size_t i = 0; i < columns.size(); ++i) {
                const std::uint8_t* p = row + 3 * static_cast<std::size_t>(columns[i]);
                out[i] = media::Argb(0, p[0], p[1], p[2]);
            }
            continue;
        }
        const std::uint32_t* row = &picture.pixels[first];
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const std::uint32_t p = row[columns[i]];
            // Any nonzero alpha counts as opaque; the alpha byte is dropped.
            if ((p >> 24) != 0) out[i] = p & 0xFFFFFF;
        }
    }
}

// Unscaled. Pixels are skipped if their alpha is zero or their colour equals `transparent`. The
// rest pass through SetPixel and are clipped.
void TCanvas::DrawTransparent(int x, int y, const media::Image& picture, TColor transparent) {
    for (int py = 0; py < picture.height; ++py)
        for (int px = 0; px < picture.width; ++px) {
            const std::uint32_t p = picture.At(px, py);
            if ((p >> 24) == 0 || (p & 0xFFFFFF) == transparent) continue;
            SetPixel(x + px, y + py, p & 0xFFFFFF);
        }
}

// `pitch` is the mask's row stride, so its rows may be padded. Each channel is blended with
// rounding: colour 255 over 0 at coverage 128 gives 32767/255 = 128, and coverage 255 gives the
// colour exactly.
void TCanvas::BlendMask(int x, int y, const std::uint8_t* mask, int width, int height, int pitch,
                        TColor color) {
    const unsigned cr = (color >> 16) & 0xFF, cg = (color >> 8) & 0xFF, cb = color & 0xFF;
    for (int my = 0; my < height; ++my) {
        for (int mx = 0; mx < width; ++mx) {
            const unsigned a = mask[my * pitch + mx];
            if (a == 0) continue;
            const int tx = x + mx + originX_, ty = y + my + originY_;
            if (!clip_.Contains(tx, ty)) continue;
            TColor& d = Pixel(tx, ty);
            const unsigned dr = (d >> 16) & 0xFF, dg = (d >> 8) & 0xFF, db = d & 0xFF;
            const unsigned r = (cr * a + dr * (255 - a) + 127) / 255;
            const unsigned g = (cg * a + dg * (255 - a) + 127) / 255;
            const unsigned b = (cb * a + db * (255 - a) + 127) / 255;
            d = (r << 16) | (g << 8) | b;
        }
    }
}

}  // namespace ui
