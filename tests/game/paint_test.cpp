// What the player sees in the main window's frame: tiles, background, help panel, lines and
// counters.
#include <cstdint>
#include <string>
#include <vector>

#include "support/game_fixture.h"

namespace {

using test_support::CellLeft;
using test_support::CellTop;
using test_support::kMixed;

constexpr std::uint32_t kWhite = ui::RGB(255, 255, 255);
constexpr std::uint32_t kShadow = ui::RGB(160, 160, 160);
constexpr std::uint32_t kWindow = ui::RGB(64, 0, 64);
constexpr std::uint32_t kLime = ui::RGB(0, 255, 0);

class PaintTest : public test_support::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        StartGame(kMixed, test_support::BlankInto(5));
    }
    // A picture's pixel at (dx, dy) of a square `size` px wide that shows it scaled to fit.
    static std::uint32_t Scaled(const ui::TImage* source, int dx, int dy, int w, int h) {
        const media::Image* g = source->Picture.Graphic();
        return g->At(dx * g->width / w, dy * g->height / h) & 0xFFFFFF;
    }
    std::uint32_t SwatchAt(int tag, int dx, int dy, int size) const {
        return Scaled(form->Swatches[static_cast<std::size_t>(tag)], dx, dy, size, size);
    }
    // The background picture stretched over the whole client area.
    std::uint32_t BackgroundAt(int x, int y) const {
        return Scaled(form->Image1, x, y, kClientWidth, kClientHeight);
    }
    std::uint32_t TileColourAt(int x, int y) const {
        const ui::TImage* tile = TileAt(x / 140 + 4 * (y / 140));
        return SwatchAt(tile->Tag, x - tile->Left, y - tile->Top, 140);
    }
};

TEST_F(PaintTest, TilesShowTheirSwatchAndTheBlanksCellShowsTheBackground) {
    // The six swatches look different where the tiles are sampled, so a wrong one would show.
    for (int a = 0; a < 6; ++a)
        for (int b = a + 1; b < 6; ++b)
            ASSERT_NE(SwatchAt(a, 70, 70, 140), SwatchAt(b, 70, 70, 140));

    const int inside[][2] = {{0, 0}, {3, 5}, {70, 70}, {139, 0}, {0, 139}, {139, 139}};
    for (int cell = 0; cell < 16; ++cell) {
        SCOPED_TRACE("cell " + std::to_string(cell));
        for (const auto& [dx, dy] : inside) {
            const int x = CellLeft(cell) + dx, y = CellTop(cell) + dy;
            if (cell == 5)
                EXPECT_EQ(Pixel(x, y), BackgroundAt(x, y)) << x << "," << y;
            else
                EXPECT_EQ(Pixel(x, y), SwatchAt(TileAt(cell)->Tag, dx, dy, 140)) << x << "," << y;
        }
        const ui::TImage* mark = form->PatternTiles[static_cast<std::size_t>(cell)];
        for (const auto& [dx, dy] : {std::pair{0, 0}, std::pair{20, 20}, std::pair{39, 39}})
            EXPECT_EQ(Pixel(mark->Left + dx, mark->Top + dy), SwatchAt(mark->Tag, dx, dy, 40));
    }
    // Gaps around the board and beside the controls show the stretched background.
    for (const auto& [x, y] :
         {std::pair{0, 0}, std::pair{1, 300}, std::pair{300, 1},
          std::pair{designed::kSeparator.left + 4, 300}, std::pair{kClientWidth - 1, 300},
          std::pair{kClientWidth - 1, kClientHeight - 1}})
        EXPECT_EQ(Pixel(x, y), BackgroundAt(x, y)) << x << "," << y;
}

TEST_F(PaintTest, AMovedTileIsPaintedInItsNewCellAboveTheDesignedPictures) {
    // The blank's cell 5 overlaps the hidden designed picture Image1, which shown would draw
    // its picture unscaled there.
    const ui::TImage* mover = TileAt(4);
    const ui::TRect image1 = form->Image1->FormBounds();
    const ui::TRect cell5 = ui::Bounds(CellLeft(5), CellTop(5), kBoard.tile, kBoard.tile);
    const ui::TRect shared = image1.Intersect(cell5);
    ASSERT_FALSE(shared.Empty());
    int telling = 0;
    for (int y = shared.Top; y < shared.Bottom; ++y)
        for (int x = shared.Left; x < shared.Right; ++x) {
            ASSERT_EQ(Pixel(x, y), BackgroundAt(x, y)) << x << "," << y;
            telling += BackgroundAt(x, y) !=
                       Scaled(form->Image1, x - image1.Left, y - image1.Top, 150, 150);
        }
    ASSERT_GT(telling, 100) << "the background and the hidden picture look alike here";

    PressCell(4);
    ASSERT_EQ(TileAt(5), mover);
    EXPECT_EQ(Pixel(200, 250), SwatchAt(mover->Tag, 200 - 142, 250 - 142, 140));
    EXPECT_EQ(Pixel(70, 212), BackgroundAt(70, 212));

    for (ui::TImage* picture : {form->redBlk, form->yellblk, form->grnBlk, form->blublk,
                                form->purpBlk, form->cyanBlk, form->Image1})
        picture->Visible = true;
    app->ProcessMessages();
    EXPECT_EQ(Pixel(200, 250), SwatchAt(mover->Tag, 200 - 142, 250 - 142, 140));
    EXPECT_EQ(Pixel(110, 320), TileColourAt(110, 320)) << "a tile over redBlk";
}

TEST_F(PaintTest, TheHelpPanelCoversTheTilesBeneathIt) {
    // (150, 300) is in cell 9 and in a free part of the help panel.
    EXPECT_EQ(Pixel(150, 300), TileColourAt(150, 300));
    ClickOn(form->SpeedButton2);  // "?"
    ASSERT_TRUE(form->Panel1->Visible);
    EXPECT_EQ(Pixel(150, 300), ui::RGB(0, 64, 128));
    EXPECT_EQ(Pixel(400, 200), ui::RGB(0, 64, 128)) << "in cell 6, beside the title";
}

// The panel reaches over the separator up to x = 641, over the left parts of the lower
// pattern frame, New Game, the sound caption, Moves and the move counter; it takes their presses.
TEST_F(PaintTest, TheHelpPanelReachesIntoTheSidePanelUpToX641) {
    const ui::TRect panel = form->Panel1->FormBounds();
    const int right = panel.Right;
    const auto column = [&](int x) {
        std::vector<std::uint32_t> pixels;
        for (int y = panel.Top; y < panel.Bottom; ++y) pixels.push_back(Pixel(x, y));
        return pixels;
    };
    const std::vector<std::uint32_t> edgeBefore = column(right - 1), besideBefore = column(right);
    const std::uint32_t counterBefore = Pixel(620, 455), clockBefore = Pixel(700, 455);
    ClickOn(form->SpeedButton2);  // "?"
    ASSERT_TRUE(form->Panel1->Visible);
    for (int y : {200, 264, 300, 390, 430, 455}) EXPECT_EQ(Pixel(620, y), ui::RGB(0, 64, 128)) << y;
    EXPECT_NE(column(right - 1), edgeBefore) << "the panel's last column";
    EXPECT_EQ(column(right), besideBefore) << "nothing right of the panel changes";
    EXPECT_EQ(Pixel(700, 455), clockBefore) << "the clock is not covered";

    Click(620, 455);  // on the move counter's left part, under the panel
    EXPECT_FALSE(form->Panel1->Visible) << "the panel took the press";
    EXPECT_EQ(Pixel(620, 455), counterBefore) << "the counter shows again";
}

TEST_F(PaintTest, TheSeparatorAndThePatternFrameAreEtchedLines) {
    const int line = form->Bevel2->Left;
    for (int y : {0, 1, 250, kClientHeight - 1}) {
        EXPECT_EQ(Pixel(line, y), kWhite) << "y " << y;
        EXPECT_EQ(Pixel(line + 1, y), kShadow) << "y " << y;
        EXPECT_EQ(Pixel(line + 2, y), BackgroundAt(line + 2, y)) << "y " << y;
    }
    // Bevel1: a white frame over a shadow frame one pixel lower right.
    const ui::TRect f = form->Bevel1->FormBounds();
    const int midX = (f.Left + f.Right) / 2, midY = (f.Top + f.Bottom) / 2;
    struct Line {
        int x, y;
        std::uint32_t colour;
    };
    const Line frame[] = {
        {f.Left, midY, kWhite},
        {f.Left + 1, midY, kShadow},
        {f.Right - 2, midY, kWhite},
        {f.Right - 1, midY, kShadow},
        {midX, f.Top, kWhite},
        {midX, f.Top + 1, kShadow},
        {midX, f.Bottom - 2, kWhite},
        {midX, f.Bottom - 1, kShadow},
        {f.Left, f.Top, kWhite},
        {f.Right - 1, f.Bottom - 1, kShadow},
        {f.Right, midY, BackgroundAt(f.Right, midY)},
    };
    for (const Line& l : frame) EXPECT_EQ(Pixel(l.x, l.y), l.colour) << l.x << "," << l.y;
}

TEST_F(PaintTest, CountersShowLimeFiguresInSunkenBoxesOfTheWindowColour) {
    struct Box {
        const char* name;
        int left, top;
    };
    const auto limeIn = [this](const Box& b) {
        int lime = 0;
        for (int y = b.top + 2; y < b.top + 27; ++y)
            for (int x = b.left + 2; x < b.left + 63; ++x) lime += Pixel(x, y) == kLime;
        return lime;
    };
    const Box clock{"DisplayTime", form->DisplayTime->Left, form->DisplayTime->Top};
    const Box moves{"Panel2", form->Panel2->Left, form->Panel2->Top};
    for (const Box& b : {clock, moves}) {
        SCOPED_TRACE(b.name);
        EXPECT_GT(limeIn(b), 5);
        EXPECT_EQ(Pixel(b.left + 1, b.top + 1), kWindow);
        EXPECT_EQ(Pixel(b.left + 1, b.top + 27), kWindow);
        EXPECT_EQ(Pixel(b.left + 63, b.top + 14), kWindow);
        EXPECT_EQ(Pixel(b.left, b.top + 14), kShadow);
        EXPECT_EQ(Pixel(b.left + 30, b.top), kShadow);
        EXPECT_EQ(Pixel(b.left + 64, b.top + 14), kWhite);
        EXPECT_EQ(Pixel(b.left + 30, b.top + 28), kWhite);
    }
    // "0" becomes "1" after a move: the figures' pixels change.
    const auto figures = [&] {
        std::vector<std::uint32_t> pixels;
        for (int y = moves.top + 2; y < moves.top + 27; ++y)
            for (int x = moves.left + 2; x < moves.left + 63; ++x) pixels.push_back(Pixel(x, y));
        return pixels;
    };
    const std::vector<std::uint32_t> before = figures();
    PressCell(4);
    EXPECT_NE(figures(), before);
}

}  // namespace
