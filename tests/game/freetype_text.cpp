// FreeType at test time: faces loaded from memory, each glyph rendered as it is asked for.
#include "freetype_text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <vector>

namespace test_support {

// Hides FT_Face from the header. FreeTypeText owns one Face per style and frees it in the
// destructor.
struct FreeTypeText::Face {
    FT_Face face = nullptr;
};

namespace {

// The header keeps the library as void*, so it needs no FreeType include; this casts it back.
FT_Library Library(void* library) { return static_cast<FT_Library>(library); }

// UTF-8 up to three bytes; anything else byte by byte as Latin-1.
std::vector<char32_t> Decode(std::string_view text) {
    std::vector<char32_t> out;
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = at(i);
        // Continuation bytes are masked but never checked. A truncated sequence or a four-byte
        // lead falls through to Latin-1. For example, C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
        if (c >= 0xC2 && c < 0xE0 && i + 1 < text.size()) {
            out.push_back(static_cast<char32_t>(((c & 0x1F) << 6) | (at(i + 1) & 0x3F)));
            i += 2;
        } else if (c >= 0xE0 && c < 0xF0 && i + 2 < text.size()) {
            out.push_back(static_cast<char32_t>(((c & 0x0F) << 12) | ((at(i + 1) & 0x3F) << 6) |
                                                (at(i + 2) & 0x3F)));
            i += 3;
        } else {
            out.push_back(c);
            ++i;
        }
    }
    return out;
}

// Loads and renders one character as the game always has: bold thickened by a sixteenth of
// the height, pulled back by a quarter of that, advance kept.
bool Render(FT_Face face, const ui::TFont& font, char32_t ch) {
    // On failure the caller skips the character: Width adds nothing for it and Draw draws nothing.
    if (FT_Load_Char(face, ch, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL) != 0) return false;
    FT_GlyphSlot slot = face->glyph;
    if (font.Bold && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        // The strength is in 26.6 units, so Height × 64 / 16 is a sixteenth of the height in
        // pixels. A height of 16 gives 64, one pixel, and the outline is moved left and down by
        // 16, a quarter pixel.
        const FT_Pos strength = font.Height * 64 / 16;
        FT_Outline_Embolden(&slot->outline, strength);
        FT_Outline_Translate(&slot->outline, -strength / 4, -strength / 4);
    }
    return FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0;
}

}  // namespace

FreeTypeText::FreeTypeText(std::span<const std::uint8_t> regular,
                           std::span<const std::uint8_t> bold) {
    FT_Library library = nullptr;
    // If FreeType fails to start, both faces stay null and Ready() is false.
    if (FT_Init_FreeType(&library) != 0) return;
    library_ = library;
    const auto load = [&](std::span<const std::uint8_t> bytes) -> Face* {
        FT_Face face = nullptr;
        // An empty file or one FreeType rejects leaves that face null. FreeType reads a memory
        // face in place, so the bytes must outlive this object.
        if (bytes.empty() || FT_New_Memory_Face(library, bytes.data(),
                                                static_cast<FT_Long>(bytes.size()), 0, &face) != 0)
            return nullptr;
        return new Face{face};
    };
    regular_ = load(regular);
    bold_ = load(bold);
}

FreeTypeText::~FreeTypeText() {
    // The faces go before the library that created them.
    for (Face* f : {regular_, bold_}) {
        if (f) FT_Done_Face(f->face);
        delete f;
    }
    if (library_) FT_Done_FreeType(Library(library_));
}

FreeTypeText::Face* FreeTypeText::Select(const ui::TFont& font) {
    Face* f = font.Bold ? bold_ : regular_;
    // Sets the face's pixel height to font.Height before each use. LineHeight, Width and Draw use
    // the face without a check, so they need Ready().
    if (f) FT_Set_Pixel_Sizes(f->face, 0, static_cast<FT_UInt>(font.Height));
    return f;
}

int FreeTypeText::LineHeight(const ui::TFont& font) {
    Face* f = Select(font);
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f->face, FT_SFNT_OS2));
    // The Windows ascent and descent are scaled and rounded separately. With a height of 20 and
    // 2048 units per em, 1854 gives 18 and 434 gives 4, so the line is 22.
    const double scale = static_cast<double>(font.Height) / f->face->units_per_EM;
    return static_cast<int>(std::lround(os2->usWinAscent * scale)) +
           static_cast<int>(std::lround(os2->usWinDescent * scale));
}

int FreeTypeText::Width(const ui::TFont& font, std::string_view text) {
    Face* f = Select(font);
    int width = 0;
    for (char32_t ch : Decode(text))
        if (Render(f->face, font, ch))
            width += static_cast<int>((f->face->glyph->advance.x + 32) >> 6);
    return width;
}

void FreeTypeText::Draw(ui::TCanvas& canvas, const ui::TFont& font, int x, int y,
                        std::string_view text, ui::TColor color) {
    Face* f = Select(font);
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f->face, FT_SFNT_OS2));
    // The baseline sits one scaled ascent below y, so y is the top of the text cell.
    const int baseline =
        y + static_cast<int>(std::lround(os2->usWinAscent * static_cast<double>(font.Height) /
                                         f->face->units_per_EM));
    for (char32_t ch : Decode(text)) {
        if (!Render(f->face, font, ch)) continue;
        const FT_GlyphSlot slot = f->face->glyph;
        const FT_Bitmap& b = slot->bitmap;
        const int w = static_cast<int>(b.width), h = static_cast<int>(b.rows);
        if (w > 0 && h > 0) {
            std::vector<std::uint8_t> coverage(static_cast<std::size_t>(w * h));
            // Mono bitmaps expand each bit, most significant first, to 0 or 255 coverage. Grey
            // bitmaps are copied row by row through the pitch.
            for (int row = 0; row < h; ++row)
                for (int col = 0; col < w; ++col)
                    coverage[static_cast<std::size_t>(row * w + col)] =
                        b.pixel_mode == FT_PIXEL_MODE_MONO
                            ? (((b.buffer[row * b.pitch + col / 8] >> (7 - col % 8)) & 1) ? 255 : 0)
                            : b.buffer[row * b.pitch + col];
            // bitmap_top counts upward from the baseline, so the glyph's top row is at baseline −
            // bitmap_top.
            canvas.BlendMask(x + slot->bitmap_left, baseline - slot->bitmap_top, coverage.data(), w,
                             h, w, color);
        }
        // The pen advances even for glyphs with an empty bitmap, such as a space.
        x += static_cast<int>((slot->advance.x + 32) >> 6);
    }
}

}  // namespace test_support
