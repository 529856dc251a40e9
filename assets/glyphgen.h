// The glyph table's generator, run as tavra_assetgen --glyphs (glyphgen.cpp).
#pragma once

namespace assets {

// argv[1..6] as in glyphgen.cpp's usage; the exit status.
int GenerateGlyphs(int argc, char** argv);

}  // namespace assets
