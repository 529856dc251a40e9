// Painting order, hit-testing, button looks, the check box and keyboard delivery of the toolkit.
#include <set>
#include <vector>

#include "ui/style_painter.h"
#include "ui_fixture.h"

using namespace ui;
using ui_test::UiTest;

namespace {

// The picture is opaque: alpha 0xFF is set on top of the colour in every pixel.
media::Image Solid(int w, int h, TColor c) {
    media::Image img;
    img.width = w;
    img.height = h;
    img.pixels.assign(static_cast<std::size_t>(w * h), 0xFF000000u | c);
    return img;
}

// Gives the image a picture exactly its own size, so stretching plays no part. It returns the same
// pointer so the call can wrap Add.
TImage* ImageOf(TImage* image, TColor c) {
    image->Picture.SetImage(Solid(image->Width, image->Height, c));
    return image;
}

}  // namespace

TEST_F(UiTest, WindowedControlsPaintAboveGraphicOnesWhateverTheCreationOrder) {
    auto* panel = Add<TPanel>(form, 10, 10, 40, 40);
    panel->BevelOuter = TBevelCut::None;
    panel->Color = RGB(0, 0, 255);
    ImageOf(Add<TImage>(form, 0, 0, 30, 30), RGB(255, 0, 0));  // created after the panel
    ImageOf(Add<TImage>(form, 20, 20, 40, 40), RGB(0, 255, 0));
    form->Show();

    // (5,5) lies only in the first picture, which spans 0–30. (25,25) lies in the panel (10–50)
    // and in both pictures. (55,45) is in the second picture (20–60) but outside the panel.
    EXPECT_EQ(PixelAt(5, 5), RGB(255, 0, 0));       // only the first picture
    EXPECT_EQ(PixelAt(25, 25), RGB(0, 0, 255));     // panel over both pictures
    EXPECT_EQ(PixelAt(55, 45), RGB(0, 255, 0));     // later picture, outside the panel
    EXPECT_EQ(PixelAt(100, 100), RGB(10, 20, 30));  // the form's colour
}

TEST_F(UiTest, HitTestingIsTheReverseOfPaintingAndSkipsHiddenAndDisabledControls) {
    std::vector<std::string> presses;
    const auto record = [&](const char* name) {
        return [&presses, name](TObject*, TMouseButton, TShiftState, int x, int y) {
            presses.push_back(std::string(name) + "@" + std::to_string(x) + "," +
                              std::to_string(y));
        };
    };
    auto* under = Add<TImage>(form, 0, 0, 100, 100);
    under->OnMouseDown = record("under");
    auto* over = Add<TImage>(form, 50, 50, 100, 50);
    over->OnMouseDown = record("over");
    auto* panel = Add<TPanel>(form, 80, 0, 40, 40);
    panel->OnMouseDown = record("panel");
    auto* hidden = Add<TImage>(form, 0, 0, 20, 20);
    hidden->OnMouseDown = record("hidden");
    hidden->Visible = false;
    auto* disabled = Add<TImage>(form, 20, 0, 20, 20);
    disabled->OnMouseDown = record("disabled");
    disabled->Enabled = false;
    form->Show();

    // Expected: (60,60) hits the later image, locally at 10,10. (40,40) misses the panel, which
    // spans x 80–120, and lands on under. (90,5) hits the panel at 10,5. (5,5) skips hidden and
    // (25,5) skips disabled, both landing on under. (150,110) lies below every image and records
    // nothing.
    for (auto [x, y] : {std::pair{60, 60}, {40, 40}, {90, 5}, {5, 5}, {25, 5}, {150, 110}})
        platform.PushMouseDown(Main(), x, y);
    app->ProcessMessages();

    EXPECT_EQ(presses, (std::vector<std::string>{"over@10,10", "under@40,40", "panel@10,5",
                                                 "under@5,5", "under@25,5"}));
}

TEST_F(UiTest, ChildrenOfAPanelArePlacedAndHitRelativeToIt) {
    auto* panel = Add<TPanel>(form, 50, 20, 100, 80);
    panel->BevelOuter = TBevelCut::None;
    panel->Color = RGB(0, 0, 128);
    auto* child = ImageOf(Add<TImage>(panel, 10, 10, 20, 20), RGB(200, 100, 0));
    int hitX = -1, hitY = -1;
    child->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int x, int y) {
        hitX = x, hitY = y;
    };
    form->Show();
    // The child sits at the panel's 50,20 plus its own 10,10, so its top-left pixel is at 60,30.
    EXPECT_EQ(PixelAt(60, 30), RGB(200, 100, 0));
    EXPECT_EQ(PixelAt(59, 29), RGB(0, 0, 128));
    // 65,33 on the form is 5,3 inside the child.
    platform.PushMouseDown(Main(), 65, 33);
    app->ProcessMessages();
    EXPECT_EQ(hitX, 5);
    EXPECT_EQ(hitY, 3);

    panel->Visible = false;  // a hidden panel hides its children, and they get no presses
    hitX = -1;
    platform.PushMouseDown(Main(), 65, 33);
    app->ProcessMessages();
    EXPECT_EQ(hitX, -1);
    EXPECT_EQ(PixelAt(65, 33), RGB(10, 20, 30));
}

TEST_F(UiTest, ADoubleClickIsAMouseDownMarkedInItsShiftStateForTheControlThatTookTheFirstPress) {
    auto* image = Add<TImage>(form, 0, 0, 50, 50);
    std::vector<TShiftState> shifts;
    image->OnMouseDown = [&](TObject*, TMouseButton, TShiftState s, int, int) {
        shifts.push_back(s);
        // The image moving away means the later presses at 5,5 find only the form underneath.
        image->Left = 60;  // the first press moves it from under the pointer
    };
    int formPresses = 0;
    form->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++formPresses; };
    form->Show();
    platform.PushMouseDown(Main(), 5, 5);
    platform.PushMouseUp(Main(), 5, 5);
    platform.PushMouseDown(Main(), 5, 5, platform::MouseButton::Left, platform::kDoubleClick);
    platform.PushMouseUp(Main(), 5, 5);
    app->ProcessMessages();
    ASSERT_EQ(shifts.size(), 2u);
    // Even though the image has moved, the double-click still goes to it, because it took the
    // first press.
    EXPECT_EQ(shifts[0] & ssDouble, 0u);
    EXPECT_NE(shifts[1] & ssDouble, 0u);

    // A single press on the same spot now misses it.
    platform.PushMouseDown(Main(), 5, 5);
    app->ProcessMessages();
    EXPECT_EQ(shifts.size(), 2u);
    // The one form press is the final single press, which shows the double-click never reached the
    // form.
    EXPECT_EQ(formPresses, 1);
}

class SpeedButtonTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The button spans x 20–99 and y 20–49, so the corners checked below are its own corner
        // pixels.
        button = Add<TSpeedButton>(form, 20, 20, 80, 30);
        TFont font;
        font.Height = 16;
        font.Bold = true;
        // A near-white text colour used nowhere else, so its pixels can be found on screen.
        font.Color = RGB(255, 251, 240);
        button->Font = font;
        button->Caption = "Go";
        button->OnClick = [this](TObject*) { ++clicks; };
        form->Show();
    }
    TSpeedButton* button = nullptr;
    int clicks = 0;
};

TEST_F(SpeedButtonTest, FlatButtonHasNoBorderUntilThePointerIsOverIt) {
    const TColor background = RGB(10, 20, 30);
    EXPECT_EQ(PixelAt(20, 20), background);
    EXPECT_EQ(PixelAt(99, 49), background);

    platform.Push({platform::EventType::MouseMove, Main(), 30, 30});
    app->ProcessMessages();
    EXPECT_EQ(PixelAt(20, 20), clBtnHighlight);  // raised: light top-left
    EXPECT_EQ(PixelAt(99, 49), clBtnShadow);     // dark bottom-right

    platform.Push({platform::EventType::MouseLeave, Main()});
    app->ProcessMessages();
    EXPECT_EQ(PixelAt(20, 20), background);
}

TEST_F(SpeedButtonTest, ClicksOnReleaseOverTheButtonOnly) {
    platform.PushMouseDown(Main(), 30, 30);
    app->ProcessMessages();
    EXPECT_EQ(clicks, 0);
    // Pressing shows the sunken look at once, but OnClick waits for the release.
    EXPECT_EQ(PixelAt(20, 20), clBtnShadow);  // pressed: sunken
    platform.PushMouseUp(Main(), 30, 30);
    app->ProcessMessages();
    EXPECT_EQ(clicks, 1);

    platform.PushMouseDown(Main(), 30, 30);
    // A release outside the button ends the press without a click.
    platform.PushMouseUp(Main(), 150, 100);  // released elsewhere: no click
    app->ProcessMessages();
    EXPECT_EQ(clicks, 1);
}

TEST_F(SpeedButtonTest, DisabledButtonIsGreyedAndIgnoresPresses) {
    // Collects every colour drawn inside the button's rectangle.
    const auto textColours = [this] {
        std::set<TColor> colours;
        for (int y = 20; y < 50; ++y)
            for (int x = 20; x < 100; ++x) colours.insert(PixelAt(x, y));
        return colours;
    };
    EXPECT_TRUE(textColours().count(RGB(255, 251, 240)));
    button->Enabled = false;
    // Changing Enabled repaints on its own, with no Invalidate call.
    app->ProcessMessages();
    const std::set<TColor> greyed = textColours();
    EXPECT_FALSE(greyed.count(RGB(255, 251, 240)));
    EXPECT_TRUE(greyed.count(clBtnShadow));     // the engraved shadow text
    EXPECT_TRUE(greyed.count(clBtnHighlight));  // and its highlight

    platform.PushClick(Main(), 30, 30);
    app->ProcessMessages();
    EXPECT_EQ(clicks, 0);
}

TEST_F(UiTest, CheckBoxTogglesOnClickAndOnSpaceOnceFocused) {
    auto* box = Add<TCheckBox>(form, 40, 40, 12, 12);
    box->Checked = true;
    std::vector<bool> seen;
    box->OnClick = [&](TObject*) { seen.push_back(box->Checked); };
    form->Show();
    // The look of the ticked box, kept to compare against after the two toggles.
    const Bitmap32 checked = form->Frame();

    platform.PushClick(Main(), 45, 45);
    app->ProcessMessages();
    EXPECT_FALSE(box->Checked);
    EXPECT_NE(form->Frame(), checked);  // repainted without the tick
    // With the tick gone, the box's middle shows white.
    EXPECT_EQ(PixelAt(45, 45), clWhite);

    // The click gave the box the focus, so the space key goes to it.
    platform.PushKey(Main(), VK_SPACE);
    app->ProcessMessages();
    EXPECT_TRUE(box->Checked);
    EXPECT_EQ(form->Frame(), checked);
    // OnClick runs after Checked has changed, both for the click and for the space key.
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

TEST_F(UiTest, EveryKeyReachesTheFormAutoRepeatsIncludedWhateverHoldsTheFocus) {
    auto* box = Add<TCheckBox>(form, 40, 40, 12, 12);
    std::vector<int> keys;
    form->OnKeyDown = [&](TObject*, int& key, TShiftState) { keys.push_back(key); };
    form->Show();
    platform.PushClick(Main(), 45, 45);  // the check box takes the focus
    for (int key : {VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN, VK_DOWN, VK_DOWN})
        platform.PushKey(Main(), key);
    app->ProcessMessages();
    EXPECT_EQ(form->Focused(), box);
    // 37 to 40 are the virtual-key codes of the four arrows. The repeated VK_DOWN stands in for
    // auto-repeats.
    EXPECT_EQ(keys, (std::vector<int>{37, 38, 39, 40, 40, 40}));
}

TEST_F(UiTest, PaintsOnlyWhenSomethingChanged) {
    auto* label = Add<TLabel>(form, 10, 10, 50, 20);
    form->Show();
    const int presents = platform.FindWindow(Main())->presents;
    // Moving over bare form changes nothing visible, so nothing is presented.
    platform.Push({platform::EventType::MouseMove, Main(), 150, 100});
    app->ProcessMessages();
    EXPECT_EQ(platform.FindWindow(Main())->presents, presents);
    label->Caption = "x";
    app->ProcessMessages();
    // One caption change gives exactly one present.
    EXPECT_EQ(platform.FindWindow(Main())->presents, presents + 1);
}

// Each change that a player would see repaints the window by itself, with no Invalidate call.
struct Scene {
    // One control of each kind, so that each case can change a single property of one of them.
    TImage* image;
    TLabel* label;
    TSpeedButton* button;
    TBevel* bevel;
    TPanel* panel;
};

struct VisibleChange {
    const char* name;
    // Changes one property of the scene. name becomes the suffix of the test's name.
    void (*change)(const Scene& scene);
};

class VisibleChangeTest : public UiTest, public ::testing::WithParamInterface<VisibleChange> {};

// The title's font: a size the glyph table holds, far from the default.
TFont BigFont() {
    TFont big;
    big.Height = 32;
    big.Bold = true;
    return big;
}

TEST_P(VisibleChangeTest, RepaintsTheWindowByItself) {
    // A picture half the image's height, stretched to fill it.
    TImage* image = Add<TImage>(form, 0, 0, 40, 40);
    // A 20×10 picture stretched into a 40×40 image, so turning off Stretch or turning on
    // Proportional changes what is drawn.
    image->Picture.SetImage(Solid(20, 10, RGB(200, 0, 0)));
    image->Stretch = true;
    auto* label = Add<TLabel>(form, 50, 0, 60, 30);
    // With AutoSize off the label keeps its 60×30 box, so switching AutoSize on may redraw it.
    label->AutoSize = false;
    label->Color = RGB(0, 0, 120);
    label->Caption = "Wg Wg Wg Wg";
    auto* button = Add<TSpeedButton>(form, 120, 0, 60, 40);
    button->Caption = "OK";
    auto* bevel = Add<TBevel>(form, 0, 50, 40, 40);
    auto* panel = Add<TPanel>(form, 50, 50, 60, 40);
    panel->Caption = "P";
    const Scene scene{image, label, button, bevel, panel};
    form->Show();
    const int presents = platform.FindWindow(Main())->presents;
    const std::vector<std::uint32_t> before = platform.FindWindow(Main())->frame;

    // The change runs with no Invalidate call; the window must repaint on its own.
    GetParam().change(scene);
    app->ProcessMessages();
    // Exactly one present, no more, for a single change.
    EXPECT_EQ(platform.FindWindow(Main())->presents, presents + 1);
    EXPECT_NE(platform.FindWindow(Main())->frame, before) << "the change shows on screen";
}

INSTANTIATE_TEST_SUITE_P(
    Controls, VisibleChangeTest,
    ::testing::Values(
        VisibleChange{"PictureAssigned",
                      [](const Scene& s) {
                          TPicture green;
                          green.SetImage(Solid(20, 20, RGB(0, 200, 0)));
                          // Assign from another picture, rather than SetImage, must also repaint.
                          s.image->Picture.Assign(green);
                      }},
        VisibleChange{
            "PictureSet",
            [](const Scene& s) { s.image->Picture.SetImage(Solid(20, 20, RGB(0, 0, 200))); }},
        VisibleChange{"ImageStretch", [](const Scene& s) { s.image->Stretch = false; }},
        VisibleChange{"ImageProportional", [](const Scene& s) { s.image->Proportional = true; }},
        VisibleChange{"LabelFont", [](const Scene& s) { s.label->Font = BigFont(); }},
        VisibleChange{"LabelFontColour",
                      [](const Scene& s) {
                          // The font is copied, changed and assigned back whole.
                          TFont red = s.label->Font;
                          red.Color = RGB(255, 0, 0);
                          s.label->Font = red;
                      }},
        VisibleChange{"LabelColour", [](const Scene& s) { s.label->Color = RGB(0, 90, 0); }},
        VisibleChange{"LabelAlignment",
                      [](const Scene& s) { s.label->Alignment = TAlignment::Center; }},
        VisibleChange{"LabelTransparent", [](const Scene& s) { s.label->Transparent = true; }},
        VisibleChange{"LabelAutoSize", [](const Scene& s) { s.label->AutoSize = true; }},
        VisibleChange{"LabelWordWrap", [](const Scene& s) { s.label->WordWrap = true; }},
        VisibleChange{"ButtonGlyph",
                      [](const Scene& s) {
                          // The bottom-left pixel is a glyph's transparent colour.
                          media::Image glyph = Solid(8, 8, RGB(0, 0, 255));
                          // Index 56 is row 7, column 0 of the 8-wide glyph (7 × 8 + 0). It is set
                          // to opaque black.
                          glyph.pixels[56] = 0xFF000000u;
                          s.button->Glyph.SetImage(glyph);
                      }},
        VisibleChange{"ButtonFont", [](const Scene& s) { s.button->Font = BigFont(); }},
        VisibleChange{"ButtonFlat", [](const Scene& s) { s.button->Flat = false; }},
        VisibleChange{"BevelShape", [](const Scene& s) { s.bevel->Shape = TBevelShape::LeftLine; }},
        VisibleChange{"BevelStyle", [](const Scene& s) { s.bevel->Style = TBevelStyle::Raised; }},
        VisibleChange{"PanelBevelOuter",
                      [](const Scene& s) { s.panel->BevelOuter = TBevelCut::Lowered; }},
        VisibleChange{"PanelFont", [](const Scene& s) { s.panel->Font = BigFont(); }}),
    [](const ::testing::TestParamInfo<VisibleChange>& p) { return std::string(p.param.name); });
