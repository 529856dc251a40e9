// A drawing surface over a 32-bit framebuffer, with an origin and a clip rectangle for children.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "media/image.h"
#include "ui/types.h"

namespace ui {

// Hands out memory without clearing it when a vector grows with no value given, so a buffer that
// is painted whole next is not written twice.
template <class T>
struct UnclearedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UnclearedAllocator<U>;
    };
    UnclearedAllocator() = default;
    template <class U>
    UnclearedAllocator(const UnclearedAllocator<U>&) {}
    template <class U>
    void construct(U* p) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

class Bitmap32 {
public:
    // For a bitmap painted whole before it is read: its pixels start as whatever was in memory.
    struct Unfilled {};

    Bitmap32() = default;
    Bitmap32(int width, int height, TColor fill = 0)
        : width_(width), height_(height), pixels_(static_cast<std::size_t>(width * height), fill) {}
    Bitmap32(int width, int height, Unfilled)
        : width_(width), height_(height), pixels_(static_cast<std::size_t>(width * height)) {}

    int Width() const { return width_; }
    int Height() const { return height_; }
    TColor Pixel(int x, int y) const { return pixels_[static_cast<std::size_t>(y * width_ + x)]; }
    TColor& Pixel(int x, int y) { return pixels_[static_cast<std::size_t>(y * width_ + x)]; }
    const std::uint32_t* Data() const { return pixels_.data(); }
    std::uint32_t* Data() { return pixels_.data(); }
    bool operator==(const Bitmap32&) const = default;

private:
    int width_ = 0, height_ = 0;
    std::vector<std::uint32_t, UnclearedAllocator<std::uint32_t>> pixels_;
};

class TCanvas {
public:
    explicit TCanvas(Bitmap32& target) : TCanvas(target.Data(), target.Width(), target.Height()) {}
    // Over pixels owned elsewhere: `height` rows of `width`, no padding.
    TCanvas(TColor* pixels, int width, int height)
        : pixels_(pixels), width_(width), clip_{0, 0, width, height} {}

    // A canvas for a child: coordinates relative to `bounds` (in this canvas's coordinates),
    // drawing clipped to them.
    TCanvas Child(const TRect& bounds) const;
    // The same canvas with drawing further limited to `r` (in this canvas's coordinates).
    TCanvas Clipped(const TRect& r) const {
        return TCanvas(pixels_, width_, originX_, originY_,
                       r.Offset(originX_, originY_).Intersect(clip_));
    }

    void SetPixel(int x, int y, TColor c);
    void FillRect(const TRect& r, TColor c);
    // Straight lines as a pen draws them: the end point is left out.
    void HLine(int x1, int x2, int y, TColor c);
    void VLine(int x, int y1, int y2, TColor c);
    // Nearest-neighbour scaling to `dest`; pixels with zero alpha are skipped.
    void StretchDraw(const TRect& dest, const media::Image& picture);
    void DrawTransparent(int x, int y, const media::Image& picture, TColor transparent);
    // Blends a coverage mask (0..255) in `color`.
    void BlendMask(int x, int y, const std::uint8_t* mask, int width, int height, int pitch,
                   TColor color);

    // Where drawing lands, in this canvas's coordinates; empty when nothing would.
    TRect ClipRect() const { return clip_.Offset(-originX_, -originY_); }

private:
    TCanvas(TColor* pixels, int width, int ox, int oy, TRect clip)
        : pixels_(pixels), width_(width), originX_(ox), originY_(oy), clip_(clip) {}
    TColor& Pixel(int x, int y) const {
        return pixels_[static_cast<std::ptrdiff_t>(y) * width_ + x];
    }

    TColor* pixels_;
    int width_;
    int originX_ = 0, originY_ = 0;
    TRect clip_;  // in target coordinates
};

}  // namespace ui
