// The game's text drawn at test time with FreeType from the font files, as the widget layer drew
// it before the glyph table: the reference the table's pixels are compared with.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "ui/canvas.h"
#include "ui/types.h"

namespace test_support {

class FreeTypeText {
public:
    // The regular and the bold face's font files.
    FreeTypeText(std::span<const std::uint8_t> regular, std::span<const std::uint8_t> bold);
    ~FreeTypeText();
    FreeTypeText(const FreeTypeText&) = delete;
    FreeTypeText& operator=(const FreeTypeText&) = delete;

    bool Ready() const { return regular_ != nullptr && bold_ != nullptr; }
    int LineHeight(const ui::TFont& font);
    int Width(const ui::TFont& font, std::string_view text);
    // One line with the top of its text cell at y, as ui::DrawTextLine takes it.
    void Draw(ui::TCanvas& canvas, const ui::TFont& font, int x, int y, std::string_view text,
              ui::TColor color);

private:
    struct Face;
    Face* Select(const ui::TFont& font);
    void* library_ = nullptr;
    Face* regular_ = nullptr;
    Face* bold_ = nullptr;
};

}  // namespace test_support
