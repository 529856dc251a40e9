// Painting and input behaviour of the standard controls; their looks come from the style painter.
#include "ui/controls.h"

#include <algorithm>

#include "ui/fonts.h"
#include "ui/style_painter.h"

namespace ui {

// A missing graphic gives an empty rectangle. Stretch without Proportional fills the control.
// Stretch, or Proportional with a picture larger than the control, scales it to fit, keeping the
// aspect ratio. For example, 200x100 in a 100x100 control gives 200*100 > 100*100, so the width
// limits it and the result is {0,0,100,50}. Any other picture keeps its own size.
TRect TImage::PictureRect() const {
    const media::Image* g = Picture.Graphic();
    if (g == nullptr) return {};
    const int w = Width, h = Height;
    if (Stretch && !Proportional) return {0, 0, w, h};
    // Proportional alone only shrinks a picture; one that already fits is never enlarged.
    if (Stretch || (Proportional && (g->width > w || g->height > h))) {
        // Scale to fit, keeping the aspect ratio; the picture sits in the top-left corner.
        if (static_cast<long long>(g->width) * h > static_cast<long long>(g->height) * w)
            return {0, 0, w, static_cast<int>(static_cast<long long>(g->height) * w / g->width)};
        return {0, 0, static_cast<int>(static_cast<long long>(g->width) * h / g->height), h};
    }
    return {0, 0, g->width, g->height};
}

void TImage::Paint(TCanvas& canvas) {
    if (const media::Image* g = Picture.Graphic()) canvas.StretchDraw(PictureRect(), *g);
}

TLabel::TLabel(TComponent* owner) : TGraphicControl(owner) {}

// The sized-for values are recorded before the early return, so PropertyChanged can later see
// AutoSize or WordWrap being switched. With WordWrap on, the size is left as set and the lines
// break at Width.
void TLabel::AdjustSize() {
    sizedFor_ = Caption.get();
    sizedFont_ = Font;
    sizedAuto_ = AutoSize;
    sizedWrap_ = WordWrap;
    if (!AutoSize || WordWrap) return;
    Width = TextWidth(Font, Caption.get());
    Height = LineHeight(Font);
}

void TLabel::PropertyChanged() {
    // Only a new caption, font, AutoSize or WordWrap resizes the label; other properties, such as
    // Color or Alignment, just repaint it.
    if (Caption.get() != sizedFor_ || !(Font == sizedFont_) || AutoSize != sizedAuto_ ||
        WordWrap != sizedWrap_)
        AdjustSize();
    Invalidate();
}

void TLabel::Paint(TCanvas& canvas) {
    if (!Transparent) canvas.FillRect({0, 0, Width, Height}, Color);
    const int lineH = LineHeight(Font);
    std::vector<std::string> lines;
    if (WordWrap)
        lines = WrapText(Font, Caption.get(), Width);
    else
        lines.push_back(Caption.get());
    int y = 0;
    for (const std::string& line : lines) {
        int x = 0;
        // Only Center moves the text; every other alignment draws from x = 0. For example, Width
        // 100 and text 40 wide give x = 30.
        if (Alignment == TAlignment::Center) x = (Width - TextWidth(Font, line)) / 2;
        if (Enabled)
            DrawTextLine(canvas, Font, x, y, line, Font.get().Color);
        else
            style::DisabledText(canvas, Font, x, y, line);
        y += lineH;
    }
}

void TBevel::Paint(TCanvas& canvas) { style::Bevel(canvas, {0, 0, Width, Height}, Shape, Style); }

void TSpeedButton::Paint(TCanvas& canvas) {
    style::ButtonLook look;
    // A button that is not Flat always draws as hovered, so its border never depends on the
    // pointer.
    look.hovered = hovered_ || !Flat;
    look.pressed = pressed_;
    look.enabled = Enabled;
    style::FlatButton(canvas, {0, 0, Width, Height}, look, Caption.get(), Font, Glyph.Graphic());
}

void TSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == TMouseButton::Left) {
        pressed_ = true;
        Invalidate();
    }
    TGraphicControl::MouseDown(button, shift, x, y);
}

void TSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y, bool inside) {
    // Only a left press sets pressed_, so the base MouseUp runs only for a release that follows a
    // left press on this button.
    const bool wasPressed = pressed_;
    pressed_ = false;
    Invalidate();
    if (wasPressed) TGraphicControl::MouseUp(button, shift, x, y, inside);
}

void TSpeedButton::MouseEnter() {
    hovered_ = true;
    Invalidate();
}

void TSpeedButton::MouseLeave() {
    hovered_ = false;
    Invalidate();
}

void TPanel::Paint(TCanvas& canvas) {
    const TRect r{0, 0, Width, Height};
    canvas.FillRect(r, Color);
    style::PanelBevel(canvas, r, BevelOuter);
    const std::string& text = Caption.get();
    if (!text.empty()) {
        const int x = (Width - TextWidth(Font, text)) / 2;
        const int y = (Height - LineHeight(Font)) / 2;
        DrawTextLine(canvas, Font, x, y, text, Font.get().Color);
    }
    // Children are painted last so they cover the panel's bevel and caption.
    PaintChildren(canvas);
}

void TCheckBox::Paint(TCanvas& canvas) {
    style::CheckBox(canvas, {0, 0, Width, Height}, Checked, Enabled);
}

void TCheckBox::Click() {
    // The box is toggled before the base Click, so anything that runs there sees the new value.
    Checked = !Checked;
    TWinControl::Click();
}

}  // namespace ui
