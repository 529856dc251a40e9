// FreeType faces loaded from the executable, with a glyph cache per face, height and character.
#include "ui/fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <span>
#include <tuple>

#include "ui/application.h"
#include "ui/embedded_fonts.h"

namespace ui {

// The two embedded faces and their rendered glyphs; one per application.
class FontEngine {
public:
    struct Glyph {
        int left = 0, top = 0, width = 0, height = 0, advance = 0;
        std::vector<std::uint8_t> coverage;
    };

    // Faults end the program through the application; meanwhile text measures and draws as
    // nothing, so the loop can end without a crash.
    explicit FontEngine(TApplication& application) : application_(application) {
        if (FT_Init_FreeType(&library_) != 0) {
            library_ = nullptr;
            application_.Fail("FreeType could not start");
        }
    }
    ~FontEngine() {
        if (regular_) FT_Done_Face(regular_);
        if (bold_) FT_Done_Face(bold_);
        if (library_) FT_Done_FreeType(library_);
    }
    FontEngine(const FontEngine&) = delete;
    FontEngine& operator=(const FontEngine&) = delete;

    const Glyph& GlyphFor(const TFont& font, char32_t ch) {
        auto key = std::make_tuple(font.Bold, font.Height, ch);
        auto it = glyphs_.find(key);
        if (it != glyphs_.end()) return it->second;
        FT_Face face = Face(font);
        Glyph g;
        if (face && FT_Load_Char(face, ch, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL) == 0 &&
            Render(face->glyph, font)) {
            const FT_GlyphSlot slot = face->glyph;
            g.left = slot->bitmap_left;
            g.top = slot->bitmap_top;
            g.width = static_cast<int>(slot->bitmap.width);
            g.height = static_cast<int>(slot->bitmap.rows);
            g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
            g.coverage.resize(static_cast<std::size_t>(g.width * g.height));
            const bool mono = slot->bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
            for (int y = 0; y < g.height; ++y) {
                const unsigned char* row = slot->bitmap.buffer + y * slot->bitmap.pitch;
                for (int x = 0; x < g.width; ++x)
                    g.coverage[static_cast<std::size_t>(y * g.width + x)] =
                        mono ? ((row[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0) : row[x];
            }
        }
        return glyphs_.emplace(key, std::move(g)).first->second;
    }

    // The bold face's strokes are thinner than the desktop's bold; thicken the outline by
    // about a sixteenth of the height, keeping the advance so that text widths stay the same.
    static bool Render(FT_GlyphSlot slot, const TFont& font) {
        if (font.Bold && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            const FT_Pos strength = font.Height * 64 / 16;
            FT_Outline_Embolden(&slot->outline, strength);
            FT_Outline_Translate(&slot->outline, -strength / 4, -strength / 4);
        }
        return FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0;
    }

    // Ascent and descent as the desktop's text metrics give them, from the OS/2 table.
    std::pair<int, int> AscentDescent(const TFont& font) {
        FT_Face face = Face(font);
        const auto* os2 =
            face ? static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)) : nullptr;
        if (os2 == nullptr) return {font.Height, 0};
        const double scale = static_cast<double>(font.Height) / face->units_per_EM;
        return {static_cast<int>(std::lround(os2->usWinAscent * scale)),
                static_cast<int>(std::lround(os2->usWinDescent * scale))};
    }

private:
    FT_Face Load(std::string_view name) {
        if (!library_) return nullptr;
        std::span<const std::uint8_t> bytes = EmbeddedFont(name);
        FT_Face face = nullptr;
        if (bytes.empty() ||
            FT_New_Memory_Face(library_, bytes.data(), static_cast<FT_Long>(bytes.size()), 0,
                               &face) != 0) {
            application_.Fail("the embedded font is unreadable");
            return nullptr;
        }
        return face;
    }

    // Each face is opened when first used: the main window shows only bold text. Null when it
    // cannot be.
    FT_Face Face(const TFont& font) {
        FT_Face& face = font.Bold ? bold_ : regular_;
        if (!face) face = Load(font.Bold ? "TahomaBold" : "Tahoma");
        if (face) FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::max(1, font.Height)));
        return face;
    }

    TApplication& application_;
    FT_Library library_ = nullptr;
    FT_Face regular_ = nullptr;
    FT_Face bold_ = nullptr;
    std::map<std::tuple<bool, int, char32_t>, Glyph> glyphs_;
};

void FontEngineDeleter::operator()(FontEngine* engine) const { delete engine; }

FontEngine& TApplication::Fonts() {
    if (!fonts_) fonts_.reset(new FontEngine(*this));
    return *fonts_;
}

namespace {

FontEngine& Engine() { return Application->Fonts(); }

// Decodes UTF-8; anything malformed is taken byte by byte as Latin-1.
template <class F>
void ForEachChar(std::string_view text, F&& f) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0xC2 && c < 0xE0 && i + 1 < text.size() &&
            (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) {
            f(static_cast<char32_t>(((c & 0x1F) << 6) |
                                    (static_cast<unsigned char>(text[i + 1]) & 0x3F)));
            i += 2;
        } else {
            f(static_cast<char32_t>(c));
            ++i;
        }
    }
}

}  // namespace

int LineHeight(const TFont& font) {
    auto [ascent, descent] = Engine().AscentDescent(font);
    return ascent + descent;
}

int TextWidth(const TFont& font, std::string_view text) {
    int width = 0;
    ForEachChar(text, [&](char32_t ch) { width += Engine().GlyphFor(font, ch).advance; });
    return width;
}

void DrawTextLine(TCanvas& canvas, const TFont& font, int x, int y, std::string_view text,
                  TColor color) {
    const int baseline = y + Engine().AscentDescent(font).first;
    ForEachChar(text, [&](char32_t ch) {
        const FontEngine::Glyph& g = Engine().GlyphFor(font, ch);
        if (!g.coverage.empty())
            canvas.BlendMask(x + g.left, baseline - g.top, g.coverage.data(), g.width, g.height,
                             g.width, color);
        x += g.advance;
    });
}

std::vector<std::string> WrapText(const TFont& font, std::string_view text, int width) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find_first_of("\r\n", start);
        std::string_view paragraph = text.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        std::string line;
        std::size_t pos = 0;
        while (pos < paragraph.size()) {
            std::size_t space = paragraph.find(' ', pos);
            std::string_view word = paragraph.substr(
                pos, space == std::string_view::npos ? std::string_view::npos : space - pos);
            std::string candidate =
                line.empty() ? std::string(word) : line + " " + std::string(word);
            if (!line.empty() && TextWidth(font, candidate) > width) {
                lines.push_back(line);
                line = std::string(word);
            } else {
                line = candidate;
            }
            if (space == std::string_view::npos) break;
            pos = space + 1;
        }
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        start =
            end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
    return lines;
}

}  // namespace ui
