// Text measured and drawn from the glyph table made at build time: no font engine runs here.
#include "ui/fonts.h"

#include <algorithm>
#include <cstdlib>

#include "ui/glyph_coverage.h"
#include "ui/glyph_table.h"

namespace ui {
namespace {

using glyphs::Face;
using glyphs::Glyph;

// The table's face for this font: its height exactly, else the nearest drawn height of the same
// weight (only a test asks for one the game does not use).
const Face& FaceFor(const TFont& font) {
    // Each face is scored as 1000 for the wrong weight plus the height difference, and the lowest
    // score wins. Asking for regular 19 with faces regular 16 and bold 19 gives 3 against 1000, so
    // regular 16 is chosen. The table must hold at least one face.
    const std::span<const Face> faces = glyphs::Faces();
    const Face* best = &faces.front();
    int bestScore = -1;
    for (const Face& face : faces) {
        const int score = (face.bold == font.Bold ? 0 : 1000) + std::abs(face.height - font.Height);
        // A strict comparison keeps the first of equally scored faces.
        if (bestScore < 0 || score < bestScore) best = &face, bestScore = score;
    }
    return *best;
}

// The index of the character's glyph; the face's box for one outside the table, as a font engine
// draws it.
std::size_t GlyphIndex(const Face& face, char32_t code) {
    // Entry 0 is the box, so the search starts at 1 over codes kept ascending; a code that is not
    // found maps to index 0.
    const auto it = std::lower_bound(face.codes.begin() + 1, face.codes.end(), code);
    return it != face.codes.end() && *it == code ? static_cast<std::size_t>(it - face.codes.begin())
                                                 : 0;
}

const Glyph& GlyphFor(const Face& face, char32_t code) {
    return face.glyphs[GlyphIndex(face, code)];
}

// Decodes UTF-8; anything malformed is taken byte by byte as Latin-1.
template <class F>
void ForEachChar(std::string_view text, F&& f) {
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const auto follows = [&](std::size_t i) { return i < text.size() && (at(i) & 0xC0) == 0x80; };
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = at(i);
        // Leads start at 0xC2 so the overlong 0xC0 and 0xC1 forms fall back to bytes. For example,
        // C3 A9 gives (0x03<<6)|0x29 = 0xE9.
        if (c >= 0xC2 && c < 0xE0 && follows(i + 1)) {
            f(static_cast<char32_t>(((c & 0x1F) << 6) | (at(i + 1) & 0x3F)));
            i += 2;
        } else if (c >= 0xE0 && c < 0xF0 && follows(i + 1) && follows(i + 2) &&
                   (c != 0xE0 || at(i + 1) >= 0xA0)) {
            f(static_cast<char32_t>(((c & 0x0F) << 12) | ((at(i + 1) & 0x3F) << 6) |
                                    (at(i + 2) & 0x3F)));
            i += 3;
        } else {
            f(static_cast<char32_t>(c));
            ++i;
        }
    }
}

}  // namespace

int LineHeight(const TFont& font) {
    const Face& face = FaceFor(font);
    return face.ascent + face.descent;
}

int TextWidth(const TFont& font, std::string_view text) {
    const Face& face = FaceFor(font);
    int width = 0;
    // A character missing from the table adds the box's advance.
    ForEachChar(text, [&](char32_t ch) { width += GlyphFor(face, ch).advance; });
    return width;
}

void DrawTextLine(TCanvas& canvas, const TFont& font, int x, int y, std::string_view text,
                  TColor color) {
    const Face& face = FaceFor(font);
    // The y passed in is the top of the cell; glyph tops are measured up from the baseline, which
    // lies ascent below it.
    const int baseline = y + face.ascent;
    ForEachChar(text, [&](char32_t ch) {
        const std::size_t index = GlyphIndex(face, ch);
        const Glyph& g = face.glyphs[index];
        // A glyph with no pixels, such as a space, draws nothing but still advances x.
        if (const std::uint8_t* coverage = glyphs::CoverageOf(face, index))
            canvas.BlendMask(x + g.left, baseline - g.top, coverage, g.width, g.height, g.width,
                             color);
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
            // The first word of a line is always taken, so a word wider than width stands alone on
            // an overflowing line and is never split. Repeated spaces give empty words, which keep
            // their spaces.
            if (!line.empty() && TextWidth(font, candidate) > width) {
                lines.push_back(line);
                line = std::string(word);
            } else {
                line = candidate;
            }
            if (space == std::string_view::npos) break;
            pos = space + 1;
        }
        // The line is pushed even when empty, so empty text yields one empty line and a trailing
        // break yields a final empty one.
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        start =
            end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
    return lines;
}

}  // namespace ui
