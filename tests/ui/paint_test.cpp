// Pixel-exact painting of a bevel, a label and a scaled picture, and text metrics.
#include "ui/canvas.h"
#include "ui/fonts.h"
#include "ui/style_painter.h"
#include "ui_fixture.h"

using namespace ui;

namespace {

// Paints into a small bitmap of one colour.
struct Surface {
    Bitmap32 bitmap{12, 10, RGB(1, 2, 3)};
    TCanvas canvas{bitmap};
    TColor At(int x, int y) const { return bitmap.Pixel(x, y); }
};

}  // namespace

TEST(BevelPainting, RaisedFrameIsAnEtchedLineLightOverDark) {
    Surface s;
    style::Bevel(s.canvas, {0, 0, 12, 10}, TBevelShape::Frame, TBevelStyle::Raised);
    const TColor L = clBtnHighlight, D = clBtnShadow, B = RGB(1, 2, 3);
    // Light rectangle from (0,0) to (10,8), dark one from (1,1) to (11,9), light drawn last.
    EXPECT_EQ(s.At(0, 0), L);
    EXPECT_EQ(s.At(10, 0), L);
    EXPECT_EQ(s.At(11, 0), B);
    EXPECT_EQ(s.At(0, 8), L);
    EXPECT_EQ(s.At(0, 9), B);
    EXPECT_EQ(s.At(1, 1), D);
    EXPECT_EQ(s.At(5, 1), D);
    EXPECT_EQ(s.At(1, 5), D);
    EXPECT_EQ(s.At(10, 1), L);  // the light rectangle's right side crosses the dark top
    EXPECT_EQ(s.At(11, 1), D);
    EXPECT_EQ(s.At(11, 9), D);
    EXPECT_EQ(s.At(5, 8), L);
    EXPECT_EQ(s.At(5, 9), D);
    EXPECT_EQ(s.At(5, 5), B);
}

TEST(BevelPainting, RaisedLeftLineIsLightThenDark) {
    Surface s;
    style::Bevel(s.canvas, {3, 0, 12, 10}, TBevelShape::LeftLine, TBevelStyle::Raised);
    for (int y : {0, 9}) {
        EXPECT_EQ(s.At(2, y), RGB(1, 2, 3));
        EXPECT_EQ(s.At(3, y), clBtnHighlight);
        EXPECT_EQ(s.At(4, y), clBtnShadow);
        EXPECT_EQ(s.At(5, y), RGB(1, 2, 3));
    }
}

TEST(BevelPainting, LoweredPanelBevelIsDarkTopLeftAndLightBottomRight) {
    Surface s;
    style::PanelBevel(s.canvas, {0, 0, 12, 10}, TBevelCut::Lowered);
    EXPECT_EQ(s.At(0, 0), clBtnShadow);
    EXPECT_EQ(s.At(10, 0), clBtnShadow);
    EXPECT_EQ(s.At(0, 8), clBtnShadow);
    EXPECT_EQ(s.At(11, 0), clBtnHighlight);  // the top-right corner belongs to the right edge
    EXPECT_EQ(s.At(0, 9), clBtnHighlight);   // the bottom-left to the bottom edge
    EXPECT_EQ(s.At(11, 9), clBtnHighlight);
    EXPECT_EQ(s.At(5, 5), RGB(1, 2, 3));
}

TEST(PicturePainting, ProportionalPictureScalesDownFromTheTopLeftWithNearestNeighbour) {
    // A 6 x 3 picture whose every pixel is distinct, into a 4 x 4 control: 4 x 2 at the top.
    media::Image picture;
    picture.width = 6;
    picture.height = 3;
    for (int i = 0; i < 18; ++i)
        picture.pixels.push_back(0xFF000000u | static_cast<unsigned>(i * 10));

    platform::HeadlessPlatform platform;
    TApplication app(platform);
    auto* form = app.CreateForm<ui_test::TestForm>();
    auto* image = Create<TImage>(form);
    image->SetParent(form);
    image->SetBounds(5, 7, 4, 4);
    image->Proportional = true;
    image->Picture.SetImage(picture);
    form->Show();

    EXPECT_EQ(image->PictureRect().Width(), 4);
    EXPECT_EQ(image->PictureRect().Height(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            const int sx = x * 6 / 4, sy = y * 3 / 2;
            EXPECT_EQ(form->Frame().Pixel(5 + x, 7 + y), static_cast<TColor>((sy * 6 + sx) * 10))
                << x << "," << y;
        }
    EXPECT_EQ(form->Frame().Pixel(5, 9), RGB(10, 20, 30));  // below the scaled picture

    // A picture that fits is drawn at its own size, unscaled.
    image->SetBounds(5, 7, 10, 10);
    app.ProcessMessages();
    EXPECT_EQ(form->Frame().Pixel(5 + 5, 7 + 2), static_cast<TColor>(17 * 10));
    EXPECT_EQ(form->Frame().Pixel(5 + 6, 7), RGB(10, 20, 30));
}

// Decoded JPEGs are kept packed, three bytes a pixel: stretched either way, and drawn with a
// transparent colour, they must land exactly as the same picture in 32-bit pixels.
TEST(PicturePainting, APackedPictureDrawsAsItsUnpackedTwin) {
    media::Image unpacked, packed;
    unpacked.width = packed.width = 7;
    unpacked.height = packed.height = 5;
    for (unsigned i = 0; i < 35; ++i) {
        const std::uint8_t r = static_cast<std::uint8_t>(i * 7),
                           g = static_cast<std::uint8_t>(255 - i),
                           b = static_cast<std::uint8_t>(i * 3 + 1);
        unpacked.pixels.push_back(media::Argb(0xFF, r, g, b));
        packed.rgb.insert(packed.rgb.end(), {r, g, b});
    }
    ASSERT_TRUE(packed.Packed());
    const struct {
        const char* what;
        TRect dest;
    } cases[] = {
        {"shrunk", {1, 2, 5, 5}}, {"enlarged", {0, 0, 19, 13}}, {"clipped", {-3, 4, 16, 30}}};
    for (const auto& c : cases) {
        std::vector<TColor> a(20 * 14, RGB(9, 9, 9)), b(a);
        TCanvas(a.data(), 20, 14).StretchDraw(c.dest, unpacked);
        TCanvas(b.data(), 20, 14).StretchDraw(c.dest, packed);
        EXPECT_EQ(a, b) << c.what;
    }
    std::vector<TColor> a(20 * 14, 0), b(a);
    TCanvas(a.data(), 20, 14).DrawTransparent(3, 4, unpacked, unpacked.At(2, 1) & 0xFFFFFF);
    TCanvas(b.data(), 20, 14).DrawTransparent(3, 4, packed, packed.At(2, 1) & 0xFFFFFF);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a[5 * 20 + 5], 0u) << "the transparent colour was drawn";
}

TEST(LabelPainting, TransparentCentredLabelDrawsOnlyItsTextInItsColour) {
    platform::HeadlessPlatform platform;
    TApplication app(platform);
    auto* form = app.CreateForm<ui_test::TestForm>();
    auto* label = Create<TLabel>(form);
    label->SetParent(form);
    label->AutoSize = false;
    label->Transparent = true;
    label->Alignment = TAlignment::Center;
    label->Font = {19, true, RGB(0, 255, 0)};
    label->SetBounds(10, 10, 100, 23);
    label->Caption = "I";
    form->Show();

    // A bold "I" is a solid bar centred in the label: lime in its middle column, the form's
    // colour beside it, nothing painted outside the text.
    int minX = 1000, maxX = -1, minY = 1000, maxY = -1;
    for (int y = 0; y < form->ClientHeight; ++y)
        for (int x = 0; x < form->ClientWidth; ++x)
            if (form->Frame().Pixel(x, y) != RGB(10, 20, 30)) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    const int width = TextWidth(label->Font, "I");
    EXPECT_GE(minX, 10 + (100 - width) / 2 - 1);
    EXPECT_LE(maxX, 10 + (100 + width) / 2 + 1);
    EXPECT_EQ(form->Frame().Pixel((minX + maxX) / 2, (minY + maxY) / 2), RGB(0, 255, 0));
    // The glyph stands on the baseline: its top is near the cell's top plus the leading.
    EXPECT_GE(minY, 10);
    EXPECT_LE(maxY, 10 + 19);
}

// Text is measured with the current application's font engine.
class FontMetrics : public ::testing::Test {
protected:
    platform::HeadlessPlatform platform;
    TApplication app{platform};
};

TEST_F(FontMetrics, EmbeddedFaceHasTheDesktopFontsMetrics) {
    EXPECT_EQ(TextWidth({24, true, 0}, "New Game"), 131);
    EXPECT_EQ(LineHeight({19, true, 0}), 23);  // the captions' designed height
    EXPECT_GT(TextWidth({19, true, 0}, "SFX     Off"), TextWidth({19, true, 0}, "SFX     On"));
}

TEST_F(FontMetrics, WrapBreaksBetweenWordsAndKeepsBlankLinesFromLineBreaks) {
    const TFont font{21, true, 0};
    const auto lines = WrapText(font, "aaa bbb ccc\r\n\r\nEnd", TextWidth(font, "aaa bbb") + 2);
    EXPECT_EQ(lines, (std::vector<std::string>{"aaa bbb", "ccc", "", "End"}));
}
