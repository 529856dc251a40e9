// Text measuring and drawing with the Tahoma-compatible faces drawn at build time.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ui/canvas.h"
#include "ui/types.h"

namespace ui {

// Height of a line of text: the character height plus the font's internal leading.
int LineHeight(const TFont& font);
int TextWidth(const TFont& font, std::string_view text);
// Draws one line with the top of its text cell at y.
void DrawTextLine(TCanvas& canvas, const TFont& font, int x, int y, std::string_view text,
                  TColor color);

// Breaks text into lines no wider than `width`: at CR LF (or a lone CR or LF) always, and
// between words where a line would overflow. An empty paragraph gives an empty line.
std::vector<std::string> WrapText(const TFont& font, std::string_view text, int width);

}  // namespace ui
