// The check of the game's strings against the glyph table, run as tavra_assetgen --check-text.
#pragma once

namespace assets {

// argv[1..] as in textcheck.cpp's usage; the exit status.
int CheckText(int argc, char** argv);

}  // namespace assets
