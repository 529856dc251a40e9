// The designed layout of the main window: every control with its place, looks and binding.
#include "blocker/blocker.h"

using namespace ui;
using namespace designed;

namespace {

constexpr TColor kCream = RGB(255, 251, 240);
constexpr TColor kLime = RGB(0, 255, 0);

// Builds a font from height, weight and colour; every other TFont field keeps its default.
TFont Tahoma(int height, bool bold, TColor color) {
    TFont f;
    f.Height = height;
    f.Bold = bold;
    f.Color = color;
    return f;
}

// Loads the JPEG resource `name` into a hidden image; these images serve only as picture sources,
// so their designed bounds never show.
TImage* Picture(TForm1* form, const char* name, int l, int t, int w, int h) {
    auto* image = Create<TImage>(form);
    image->SetParent(form);
    image->SetBounds(l, t, w, h);
    image->Picture.LoadFromResource("JPEG", name);
    image->Visible = false;
    return image;
}

void Put(TControl* control, TWinControl* parent, const Place& place) {
    control->SetParent(parent);
    control->SetBounds(place.left, place.top, place.width, place.height);
}

// The form is passed to Create even when the parent is Panel1, so every control here shares the
// form as its creator.
TSpeedButton* FlatButton(TWinControl* parent, TForm1* form, const Place& place, const char* caption,
                         TFont font) {
    auto* button = Create<TSpeedButton>(form);
    Put(button, parent, place);
    button->Font = font;
    button->Caption = caption;
    button->Flat = true;
    return button;
}

TLabel* Text(TWinControl* parent, TForm1* form, const Place& place, const char* caption, TFont font,
             bool autoSize) {
    auto* label = Create<TLabel>(form);
    Put(label, parent, place);
    label->AutoSize = autoSize;  // before the font, which resizes a self-sizing label
    label->Font = font;
    label->Transparent = true;
    label->Caption = caption;
    // Sizing after the caption is set lets a self-sizing label take its caption's size.
    label->AdjustSize();
    return label;
}

// A lowered panel in lime bold text; its colour is copied from the form when created, not followed
// later.
TPanel* Counter(TForm1* form, const Place& place, const char* caption, int tabOrder) {
    auto* panel = Create<TPanel>(form);
    Put(panel, form, place);
    panel->BevelOuter = TBevelCut::Lowered;
    panel->Color = form->Color.get();
    panel->Font = Tahoma(19, true, kLime);
    panel->Caption = caption;
    panel->TabOrder = tabOrder;
    return panel;
}

}  // namespace

void TForm1::CreateDesignedControls() {
    Caption = "Tavra";
    ClientWidth = kClientWidth;
    ClientHeight = kClientHeight;
    // This must precede the Counter calls, which copy the form's colour at creation.
    Color = RGB(64, 0, 64);
    Font = Tahoma(19, false, clWindowText);
    TPicture icon;
    // The window keeps its default icon when the resource does not load.
    if (icon.LoadFromResource("ICON", "MAINICON")) Icon = *icon.Graphic();

    redBlk = Picture(this, "redBlk", 100, 308, 37, 37);
    yellblk = Picture(this, "yellblk", 60, 368, 29, 25);
    grnBlk = Picture(this, "grnBlk", 100, 356, 37, 33);
    blublk = Picture(this, "blublk", 152, 312, 29, 29);
    purpBlk = Picture(this, "purpBlk", 56, 316, 33, 21);
    cyanBlk = Picture(this, "cyanBlk", 104, 424, 33, 29);
    Image1 = Picture(this, "Image1", 156, 216, 105, 105);
    // Image1 is hidden, yet its presses are bound to the same move handler as the tiles.
    Image1->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        Image1MouseDown(s, b, sh, x, y);
    };

    NewGameBtn = FlatButton(this, this, kNewGameButton, "New Game", Tahoma(24, true, kCream));
    NewGameBtn->OnClick = [this](TObject* s) { NewGameBtnClick(s); };
    Label2 = Text(this, this, kTitle, "TAVRA", Tahoma(32, true, kCream), true);
    Label8 = Text(this, this, kSubtitle, "Slide every colour home", Tahoma(11, true, kCream), true);

    Bevel1 = Create<TBevel>(this);
    Put(Bevel1, this, kPatternFrame);
    Bevel1->Shape = TBevelShape::Frame;
    Bevel1->Style = TBevelStyle::Raised;

    SpeedButton1 = FlatButton(this, this, kCloseButton, "Close", Tahoma(24, true, kCream));
    SpeedButton1->Glyph.LoadFromResource("BITMAP", "CloseGlyph");
    SpeedButton1->OnClick = [this](TObject* s) { SpeedButton1Click(s); };

    Bevel2 = Create<TBevel>(this);
    Put(Bevel2, this, kSeparator);
    Bevel2->Shape = TBevelShape::LeftLine;
    Bevel2->Style = TBevelStyle::Raised;

    Label3 = Text(this, this, kMovesLabel, "Moves", Tahoma(19, true, kCream), false);
    Label3->Alignment = TAlignment::Center;
    Label4 = Text(this, this, kTimeLabel, "Time", Tahoma(19, true, kCream), false);
    Label4->Alignment = TAlignment::Center;

    SpeedButton2 = FlatButton(this, this, kHelpButton, "?", Tahoma(24, true, kCream));
    SpeedButton2->OnClick = [this](TObject* s) { SpeedButton2Click(s); };

    Label9 = Text(this, this, kSfxLabel, "SFX     On", Tahoma(19, true, kCream), true);

    // Tab order runs DisplayTime 0, Panel2 1, Panel1 2, SFX 3.
    DisplayTime = Counter(this, kTimeCounter, "00:00", 0);
    Panel2 = Counter(this, kMovesCounter, "0", 1);

    Panel1 = Create<TPanel>(this);
    Put(Panel1, this, kHelpPanel);
    Panel1->Color = RGB(0, 64, 128);
    Panel1->BevelOuter = TBevelCut::Raised;
    Panel1->Font = Tahoma(21, true, kCream);
    Panel1->TabOrder = 2;
    Panel1->Visible = false;
    Panel1->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        Panel1MouseDown(s, b, sh, x, y);
    };
    // The help panel's labels and button take Panel1's 21-pixel bold cream font.
    Label5 = Text(Panel1, this, kHelpTitle, "TAVRA HELP", Panel1->Font, false);
    Label5->Alignment = TAlignment::Center;
    // Left empty here; SpeedButton2Click fills it with HelpText each time the panel opens.
    Label6 = Text(Panel1, this, kHelpText, "", Panel1->Font, false);
    Label6->Alignment = TAlignment::Center;
    Label6->WordWrap = true;
    SpeedButton3 = FlatButton(Panel1, this, kHelpOk, "OK", Panel1->Font);
    SpeedButton3->OnClick = [this](TObject* s) { SpeedButton3Click(s); };
    // SiteName is read once, so the link caption is fixed at construction; the temporary string
    // behind c_str lives until this statement ends, long enough for the call.
    Label7 = Text(Panel1, this, kHelpLink, ("Visit " + SiteName()).c_str(), Panel1->Font, true);
    Label7->Cursor = TCursor::HandPoint;
    Label7->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        Label7MouseDown(s, b, sh, x, y);
    };

    SFX = Create<TCheckBox>(this);
    Put(SFX, this, kSfxBox);
    // Starts checked to agree with Label9's "SFX     On"; SFXClick keeps the two in step
    // afterwards.
    SFX->Checked = true;
    SFX->TabOrder = 3;
    SFX->OnClick = [this](TObject* s) { SFXClick(s); };

    Timer1 = Create<TTimer>(this);
    // Stays off until the first move of a game enables it, so the clock stays at 00:00 before
    // then.
    Timer1->Enabled = false;
    Timer1->Interval = 1000;
    Timer1->OnTimer = [this](TObject* s) { Timer1Timer(s); };

    // The form's own events are bound last, once every control their handlers touch exists.
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnKeyDown = [this](TObject* s, int& key, TShiftState shift) { FormKeyDown(s, key, shift); };
    OnPaint = [this](TObject* s) { FormPaint(s); };
}

// Only the designed controls exist after construction; the tile arrays and Swatches stay empty
// until FormCreate runs through OnCreate.
TForm1::TForm1(TComponent* owner) : TForm(owner) { CreateDesignedControls(); }
