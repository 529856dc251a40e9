// Build-time drawing of the game's text faces with FreeType, into a C++ table the widget layer
// draws from: no font engine runs in the game.
//
// Usage: tavra_assetgen --glyphs <table.cpp> <drawn.txt> <characters> <regular.ttf> <sizes>
//                                <bold.ttf> <sizes>
// with the characters as the subsetter takes them (U+0020-007E,U+00A0-00FF,...) and the sizes as
// em heights in pixels (11,19). A character a face lacks is left out of it (the face's box shows
// instead, as a font engine draws it); drawn.txt lists, in the same form, the characters every
// face has, which are the ones the game's strings may use.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "character_set.h"
#include "glyphgen.h"

namespace assets {
namespace {

struct DrawnGlyph {
    char32_t code;
    int left, top, width, height, advance;
};

// Coverage packed as the table holds it: two bits a pixel saying empty, full or partial (four
// pixels a byte, each row from a byte of its own), and the partial pixels' levels in a stream
// apart. Two thirds of the pixels of these faces are empty or full, and the levels between hardly
// compress: kept apart, the regular rest compresses well (the page downloads the table
// gzipped: 94 KiB as plain coverage, 82 KiB so).
enum Kind : std::uint8_t { kEmpty = 0, kFull = 1, kPartial = 2 };

void Pack(const std::vector<std::uint8_t>& coverage, int width, std::vector<std::uint8_t>& kinds,
          std::vector<std::uint8_t>& levels) {
    for (std::size_t i = 0; i < coverage.size(); ++i) {
        const std::uint8_t c = coverage[i];
        const std::uint8_t kind = c == 0 ? kEmpty : c == 255 ? kFull : kPartial;
        const std::size_t x = i % static_cast<std::size_t>(width);
        if (x % 4 == 0) kinds.push_back(0);
        kinds.back() = static_cast<std::uint8_t>(kinds.back() | kind << (2 * (x % 4)));
        if (kind == kPartial) levels.push_back(c);
    }
}

void WriteBytes(std::ostringstream& out, const char* name, const std::vector<std::uint8_t>& bytes) {
    out << "\nconst std::uint8_t " << name << "[] = {";
    for (std::size_t i = 0; i < bytes.size(); ++i)
        out << (i % 24 == 0 ? "\n    " : " ") << static_cast<int>(bytes[i]) << ',';
    out << "\n    0};\n";  // never empty
}

std::vector<std::uint8_t> ReadFile(const char* path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<int> ParseSizes(std::string_view list) {
    std::vector<int> sizes;
    std::size_t at = 0;
    while (at < list.size()) {
        std::size_t comma = list.find(',', at);
        if (comma == std::string_view::npos) comma = list.size();
        const int size = std::atoi(std::string(list.substr(at, comma - at)).c_str());
        if (size <= 0) return {};
        sizes.push_back(size);
        at = comma + 1;
    }
    return sizes;
}

// The bold face's strokes are thinner than the desktop's bold: the outline is thickened by
// about a sixteenth of the height, keeping the advance so that text widths stay the same.
bool Render(FT_GlyphSlot slot, bool bold, int height) {
    if (bold && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        const FT_Pos strength = height * 64 / 16;
        FT_Outline_Embolden(&slot->outline, strength);
        FT_Outline_Translate(&slot->outline, -strength / 4, -strength / 4);
    }
    return FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0;
}

class Generator {
public:
    explicit Generator(std::vector<char32_t> codes)
        : ok_(FT_Init_FreeType(&library_) == 0), everywhere_(std::move(codes)) {}
    ~Generator() {
        if (ok_) FT_Done_FreeType(library_);
    }
    Generator(const Generator&) = delete;
    Generator& operator=(const Generator&) = delete;

    // Draws every character of `codes` at every size of one face; false with a message on
    // stderr when the face cannot be read or lacks a character.
    bool AddFace(const char* path, bool bold, const std::vector<int>& sizes,
                 const std::vector<char32_t>& codes) {
        const std::vector<std::uint8_t> bytes = ReadFile(path);
        FT_Face face = nullptr;
        if (!ok_ || bytes.empty() ||
            FT_New_Memory_Face(library_, bytes.data(), static_cast<FT_Long>(bytes.size()), 0,
                               &face) != 0) {
            std::fprintf(stderr, "tavra_assetgen: cannot read the font %s\n", path);
            return false;
        }
        bool fine = true;
        for (int size : sizes) fine = fine && AddSize(face, path, bold, size, codes);
        FT_Done_Face(face);
        return fine;
    }

    // The characters every face has, as the subsetter takes them.
    std::string Drawn() const {
        std::string list;
        char item[16];
        for (char32_t code : everywhere_) {
            std::snprintf(item, sizeof item, "%sU+%04X", list.empty() ? "" : ",",
                          static_cast<unsigned>(code));
            list += item;
        }
        return list + "\n";
    }

    std::string Source() const {
        std::ostringstream out;
        out << "// Generated by tavra_assetgen --glyphs: the text faces, drawn at build time.\n"
               "#include \"ui/glyph_table.h\"\n\nnamespace ui::glyphs {\nnamespace {\n";
        // Like with like, which the page's compression finds more of in a row.
        for (std::size_t f = 0; f < faces_.size(); ++f)
            WriteBytes(out, ("kKinds" + std::to_string(f)).c_str(), faces_[f].kinds);
        for (std::size_t f = 0; f < faces_.size(); ++f)
            WriteBytes(out, ("kLevels" + std::to_string(f)).c_str(), faces_[f].levels);
        // The faces of one weight have the same characters: one list of them serves them all.
        std::vector<std::size_t> codesOf;
        for (std::size_t f = 0; f < faces_.size(); ++f) {
            std::size_t same = 0;
            while (Codes(faces_[same]) != Codes(faces_[f])) ++same;
            codesOf.push_back(same);
            if (same != f) continue;
            out << "\nconst char16_t kCodes" << f << "[] = {";
            const std::vector<char32_t> codes = Codes(faces_[f]);
            for (std::size_t i = 0; i < codes.size(); ++i)
                out << (i % 12 == 0 ? "\n    " : " ") << static_cast<unsigned long>(codes[i])
                    << ',';
            out << "\n};\n";
        }
        for (std::size_t f = 0; f < faces_.size(); ++f) {
            out << "\nconst Glyph kFace" << f << "[] = {\n";
            for (const DrawnGlyph& g : faces_[f].glyphs)
                out << "    {" << g.left << ", " << g.top << ", " << g.width << ", " << g.height
                    << ", " << g.advance << "},\n";
            out << "};\n";
        }
        out << "\nconst Face kFaces[] = {\n";
        for (std::size_t f = 0; f < faces_.size(); ++f) {
            const FaceTable& face = faces_[f];
            out << "    {" << (face.bold ? "true" : "false") << ", " << face.height << ", "
                << face.ascent << ", " << face.descent << ", kCodes" << codesOf[f] << ", kFace" << f
                << ", kKinds" << f << ", kLevels" << f << "},\n";
        }
        out << "};\n\n}  // namespace\n\n"
               "std::span<const Face> Faces() { return kFaces; }\n\n"
               "}  // namespace ui::glyphs\n";
        return out.str();
    }

private:
    struct FaceTable {
        bool bold;
        int height, ascent, descent;
        std::vector<DrawnGlyph> glyphs;
        std::vector<std::uint8_t> kinds, levels;
    };

    static std::vector<char32_t> Codes(const FaceTable& face) {
        std::vector<char32_t> codes;
        for (const DrawnGlyph& g : face.glyphs) codes.push_back(g.code);
        return codes;
    }

    bool AddSize(FT_Face face, const char* path, bool bold, int height,
                 const std::vector<char32_t>& codes) {
        FaceTable table{bold, height, height, 0, {}, {}, {}};
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(height)) != 0) {
            std::fprintf(stderr, "tavra_assetgen: %s cannot be set to %d px\n", path, height);
            return false;
        }
        // Ascent and descent as the desktop's text metrics give them.
        if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
            const double scale = static_cast<double>(height) / face->units_per_EM;
            table.ascent = static_cast<int>(std::lround(os2->usWinAscent * scale));
            table.descent = static_cast<int>(std::lround(os2->usWinDescent * scale));
        }
        // The box for characters outside the set first, then the set in order.
        std::vector<std::pair<char32_t, FT_UInt>> wanted{{0, 0}};
        for (char32_t code : codes) {
            if (const FT_UInt index = FT_Get_Char_Index(face, code)) {
                wanted.emplace_back(code, index);
            } else {
                std::erase(everywhere_, code);
            }
        }
        for (const auto& [code, index] : wanted) {
            DrawnGlyph g{code, 0, 0, 0, 0, 0};
            if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL) != 0 ||
                !Render(face->glyph, bold, height)) {
                std::fprintf(stderr, "tavra_assetgen: %s: U+%04X cannot be drawn\n", path,
                             static_cast<unsigned>(code));
                return false;
            }
            const FT_GlyphSlot slot = face->glyph;
            g.left = slot->bitmap_left;
            g.top = slot->bitmap_top;
            g.width = static_cast<int>(slot->bitmap.width);
            g.height = static_cast<int>(slot->bitmap.rows);
            g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
            if (code > 0xFFFF || g.left < -128 || g.left > 127 || g.top < -128 || g.top > 127 ||
                g.width > 255 || g.height > 255 || g.advance < 0 || g.advance > 255) {
                std::fprintf(stderr, "tavra_assetgen: %s at %d px: U+%04X does not fit the table\n",
                             path, height, static_cast<unsigned>(code));
                return false;
            }
            const bool mono = slot->bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
            std::vector<std::uint8_t> coverage;
            for (int y = 0; y < g.height; ++y) {
                const unsigned char* row = slot->bitmap.buffer + y * slot->bitmap.pitch;
                for (int x = 0; x < g.width; ++x)
                    coverage.push_back(mono ? ((row[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0) : row[x]);
            }
            Pack(coverage, g.width, table.kinds, table.levels);
            table.glyphs.push_back(g);
        }
        faces_.push_back(std::move(table));
        return true;
    }

    FT_Library library_ = nullptr;
    bool ok_;
    std::vector<char32_t> everywhere_;
    std::vector<FaceTable> faces_;
};

bool WriteText(const char* path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    if (!file) std::fprintf(stderr, "tavra_assetgen: cannot write %s\n", path);
    return static_cast<bool>(file);
}

}  // namespace

int GenerateGlyphs(int argc, char** argv) {
    if (argc != 8) {
        std::fprintf(stderr,
                     "usage: tavra_assetgen --glyphs <table.cpp> <drawn.txt> <characters> "
                     "<regular.ttf> <sizes> <bold.ttf> <sizes>\n");
        return 2;
    }
    const auto codes = ParseCharacterSet(argv[3]);
    const std::vector<int> regular = ParseSizes(argv[5]), bold = ParseSizes(argv[7]);
    if (!codes || regular.empty() || bold.empty()) {
        std::fprintf(stderr, "tavra_assetgen: malformed characters or sizes\n");
        return 2;
    }
    Generator generator(*codes);
    if (!generator.AddFace(argv[4], false, regular, *codes) ||
        !generator.AddFace(argv[6], true, bold, *codes))
        return 1;
    return WriteText(argv[1], generator.Source()) && WriteText(argv[2], generator.Drawn()) ? 0 : 1;
}

}  // namespace assets
