// Unpacking a glyph's coverage from the table's two-bit kinds and its stream of partial levels.
#include "ui/glyph_coverage.h"

#include <array>
#include <span>
#include <vector>

namespace ui::glyphs {
namespace {

// How many partial pixels each byte of kinds holds: a table, since x86-64's baseline has no
// instruction that counts bits, and a face's first drawing counts through all its kinds.
constexpr std::array<std::uint8_t, 256> kPartials = [] {
    std::array<std::uint8_t, 256> partials{};
    for (unsigned byte = 0; byte < 256; ++byte)
        for (unsigned pixel = 0; pixel < 4; ++pixel)
            if (((byte >> (2 * pixel)) & 3) == 2) ++partials[byte];
    return partials;
}();

struct Unpacked {
    // Where each glyph's kinds and levels start, worked out when the face is first drawn: the
    // table holds no offsets, which would cost the page more to download than this costs to run.
    std::vector<std::uint32_t> kindsAt, levelsAt;
    std::vector<std::vector<std::uint8_t>> coverage;  // empty until first drawn
};

Unpacked& UnpackedFace(const Face& face) {
    static std::vector<Unpacked> faces(Faces().size());
    Unpacked& unpacked = faces[static_cast<std::size_t>(&face - Faces().data())];
    if (unpacked.coverage.empty()) {
        const std::size_t count = face.codes.size();
        unpacked.kindsAt.reserve(count);
        unpacked.levelsAt.reserve(count);
        std::uint32_t kinds = 0, levels = 0;
        for (const Glyph& g : std::span(face.glyphs, count)) {
            unpacked.kindsAt.push_back(kinds);
            unpacked.levelsAt.push_back(levels);
            const std::uint32_t bytes = (std::uint32_t{g.width} + 3) / 4 * g.height;
            for (std::uint32_t i = 0; i < bytes; ++i) levels += kPartials[face.kinds[kinds + i]];
            kinds += bytes;
        }
        unpacked.coverage.resize(count);
    }
    return unpacked;
}

}  // namespace

const std::uint8_t* CoverageOf(const Face& face, std::size_t index) {
    const Glyph& g = face.glyphs[index];
    const std::size_t pixels = std::size_t{g.width} * g.height;
    if (pixels == 0) return nullptr;
    Unpacked& unpacked = UnpackedFace(face);
    std::vector<std::uint8_t>& coverage = unpacked.coverage[index];
    if (coverage.empty()) {
        coverage.resize(pixels);
        const std::uint8_t* kinds = face.kinds + unpacked.kindsAt[index];
        const std::uint8_t* level = face.levels + unpacked.levelsAt[index];
        std::uint8_t* out = coverage.data();
        for (int y = 0; y < g.height; ++y, kinds += (g.width + 3) / 4) {
            for (int x = 0; x < g.width; ++x) {
                const unsigned kind = (kinds[x / 4] >> (2 * (x % 4))) & 3;
                *out++ = kind == 0 ? 0 : kind == 1 ? 255 : *level++;
            }
        }
    }
    return coverage.data();
}

}  // namespace ui::glyphs
