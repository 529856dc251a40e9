// The graphic controls (picture, label, bevel, flat speed button) and the windowed ones
// (panel, check box) that forms are built from.
#pragma once

#include <string>

#include "ui/control.h"
#include "ui/picture.h"

namespace ui {

class TImage : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    TPicture Picture{this};
    Property<bool> Proportional{this, false};
    Property<bool> Stretch{this, false};
    void Paint(TCanvas& canvas) override;
    // Where the picture lands inside the control.
    TRect PictureRect() const;
};

class TLabel : public TGraphicControl {
public:
    explicit TLabel(TComponent* owner);
    Property<std::string> Caption{this, ""};
    Property<TFont> Font{this, TFont{}};
    Property<TColor> Color{this, clBtnFace};
    Property<bool> Transparent{this, false};
    Property<bool> AutoSize{this, true};
    Property<bool> WordWrap{this, false};
    Property<TAlignment> Alignment{this, TAlignment::LeftJustify};
    void Paint(TCanvas& canvas) override;
    void PropertyChanged() override;
    // Sizes the label to its text when AutoSize is on; a new caption, font, AutoSize or
    // WordWrap does it too.
    void AdjustSize();

private:
    std::string sizedFor_;
    TFont sizedFont_;
    bool sizedAuto_ = true;
    bool sizedWrap_ = false;
};

class TBevel : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    Property<TBevelShape> Shape{this, TBevelShape::Frame};
    Property<TBevelStyle> Style{this, TBevelStyle::Lowered};
    void Paint(TCanvas& canvas) override;
};

// A flat button: clicks on release over it, never takes the focus.
class TSpeedButton : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    Property<std::string> Caption{this, ""};
    Property<TFont> Font{this, TFont{}};
    Property<bool> Flat{this, true};
    TPicture Glyph{this};
    void Paint(TCanvas& canvas) override;
    bool ShowsHover() const override { return Flat.get(); }  // the border only under the pointer
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y, bool inside) override;
    void MouseEnter() override;
    void MouseLeave() override;

private:
    bool hovered_ = false;
    bool pressed_ = false;
};

class TPanel : public TWinControl {
public:
    using TWinControl::TWinControl;
    Property<std::string> Caption{this, ""};
    Property<TBevelCut> BevelOuter{this, TBevelCut::Raised};
    int TabOrder = 0;
    void Paint(TCanvas& canvas) override;
};

class TCheckBox : public TWinControl {
public:
    using TWinControl::TWinControl;
    Property<bool> Checked{this, false};
    int TabOrder = 0;
    void Paint(TCanvas& canvas) override;
    // A click toggles the box, then runs OnClick.
    void Click() override;
};

}  // namespace ui
