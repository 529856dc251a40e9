// Every caption and message of the game drawn twice, from the glyph table made at build time and
// with FreeType from the font files at test time: the same metrics and the same pixels.
#include <cstdio>
#include <string>
#include <vector>

#include "freetype_text.h"
#include "support/game_fixture.h"
#include "ui/fonts.h"
#include "ui/resources.h"

namespace ui {
std::span<const Resource> ReferenceFonts();  // the font files, embedded in this test
}

namespace {

using test_support::GameTest;

struct Shown {
    std::string text;
    ui::TFont font;
    std::string where;
};

// What the labels, buttons and panels of the window show now, line by line as they draw it.
void Collect(const ui::TWinControl& parent, std::vector<Shown>& out) {
    for (const ui::TControl* c : parent.Controls()) {
        if (const auto* label = dynamic_cast<const ui::TLabel*>(c)) {
            const std::string caption = label->Caption;
            const std::vector<std::string> lines =
                label->WordWrap ? ui::WrapText(label->Font, caption, label->Width)
                                : std::vector<std::string>{caption};
            for (const std::string& line : lines) out.push_back({line, label->Font, "a label"});
        } else if (const auto* button = dynamic_cast<const ui::TSpeedButton*>(c)) {
            out.push_back({button->Caption, button->Font, "a button"});
        } else if (const auto* panel = dynamic_cast<const ui::TPanel*>(c)) {
            out.push_back({panel->Caption, panel->Font, "a panel"});
            Collect(*panel, out);
        } else if (const auto* win = dynamic_cast<const ui::TWinControl*>(c)) {
            Collect(*win, out);
        }
    }
}

class TextPixelsTest : public GameTest {
protected:
    test_support::FreeTypeText reference{ui::FindIn(ui::ReferenceFonts(), "FONT", "Tahoma"),
                                         ui::FindIn(ui::ReferenceFonts(), "FONT", "TahomaBold")};

    // Draws the line both ways on the same ground; the number of pixels that differ.
    int Differences(const Shown& s) {
        const ui::TColor ground = ui::RGB(0, 64, 128);
        const int w = ui::TextWidth(s.font, s.text) + 16, h = ui::LineHeight(s.font) + 8;
        ui::Bitmap32 table(w, h, ground), freetype(w, h, ground);
        ui::TCanvas tableCanvas(table), freetypeCanvas(freetype);
        ui::DrawTextLine(tableCanvas, s.font, 4, 2, s.text, s.font.Color);
        reference.Draw(freetypeCanvas, s.font, 4, 2, s.text, s.font.Color);
        int differ = 0, inked = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                differ += table.Pixel(x, y) != freetype.Pixel(x, y);
                inked += freetype.Pixel(x, y) != ground;
            }
        pixels += w * h;
        if (s.text.find_first_not_of(' ') != std::string::npos) {
            EXPECT_GT(inked, 0) << "nothing drawn for \"" << s.text << "\"";
        }
        return differ;
    }

    void ExpectSame(const std::vector<Shown>& shown) {
        ASSERT_TRUE(reference.Ready());
        for (const Shown& s : shown) {
            SCOPED_TRACE("\"" + s.text + "\" in " + s.where + ", " + std::to_string(s.font.Height) +
                         (s.font.Bold ? " px bold" : " px"));
            EXPECT_EQ(ui::TextWidth(s.font, s.text), reference.Width(s.font, s.text));
            EXPECT_EQ(ui::LineHeight(s.font), reference.LineHeight(s.font));
            EXPECT_EQ(Differences(s), 0);
        }
        std::printf("%zu lines, %d pixels compared\n", shown.size(), pixels);
    }

    int pixels = 0;
};

TEST_F(TextPixelsTest, EveryCaptionOfTheWindowInEveryState) {
    StartGame(test_support::kMixed, test_support::BlankInto(5));
    std::vector<Shown> shown;
    Collect(*form, shown);        // the counters at their start
    ClickOn(form->SpeedButton2);  // "?": the help text
    ClickOn(form->SFX);           // the sound caption's other state
    PressCell(4);
    Wait(61'000);  // the counters with other digits
    Collect(*form, shown);
    ASSERT_GE(shown.size(), 15u);
    ExpectSame(shown);
}

TEST_F(TextPixelsTest, EveryMessageAndItsButton) {
    // The completion message and the error box of a link the desktop would not open.
    StartGame(test_support::Colours{}, test_support::BlankInto(5));
    PressCell(4);
    ClickOn(form->SpeedButton2);
    platform.openAddressResult = false;
    ClickOn(form->Label7);
    ASSERT_EQ(platform.dialogs.size(), 2u);
    // As the message box draws them: its font, wrapped as wide as it wraps.
    ui::TFont font;
    font.Height = 11;
    font.Color = ui::clWindowText;
    std::vector<Shown> shown{{"OK", font, "the box's button"}};
    for (const auto& dialog : platform.dialogs)
        for (const std::string& line : ui::WrapText(font, dialog.text, 420))
            shown.push_back({line, font, "a message box"});
    ExpectSame(shown);
}

// The table's characters beyond what the game shows now: each face and size it is drawn at.
TEST_F(TextPixelsTest, EveryCharacterOfEveryFace) {
    int count = 0;
    // 32 characters a line, whole UTF-8 sequences each.
    std::vector<std::string> lines(1);
    const auto add = [&](char32_t c) {
        if (c < 0x80) {
            lines.back() += static_cast<char>(c);
        } else if (c < 0x800) {
            lines.back() += static_cast<char>(0xC0 | (c >> 6));
            lines.back() += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            lines.back() += static_cast<char>(0xE0 | (c >> 12));
            lines.back() += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            lines.back() += static_cast<char>(0x80 | (c & 0x3F));
        }
        if (++count % 32 == 0) lines.emplace_back();
    };
    for (char32_t c = 0x20; c < 0x7F; ++c) add(c);
    for (char32_t c = 0xA0; c < 0x100; ++c) add(c);
    for (char32_t c : U"\u2013\u2014\u2018\u2019\u201A\u201C\u201D\u201E\u2022\u2026\u20AC") add(c);
    std::vector<Shown> shown;
    for (const auto& [height, bold] :
         {std::pair{11, false}, {11, true}, {19, true}, {21, true}, {24, true}, {32, true}})
        for (const std::string& line : lines)
            shown.push_back(
                {line, ui::TFont{height, bold, ui::RGB(255, 251, 240)}, "the character set"});
    ExpectSame(shown);
}

}  // namespace
