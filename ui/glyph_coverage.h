// Glyph coverage unpacked from the table on first use, so that only the glyphs drawn take memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ui/glyph_table.h"

namespace ui::glyphs {

// The coverage of glyph `index` of `face`, rows of `width` bytes from 0 to 255; null for an
// empty glyph. Unpacked the first time, then kept for the rest of the run. Used from the
// user-interface thread only.
const std::uint8_t* CoverageOf(const Face& face, std::size_t index);

}  // namespace ui::glyphs
