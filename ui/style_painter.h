// The looks of the toolkit in one place: bevels, frames, flat buttons, the check box and the
// message box's push button and icon. Controls carry behaviour only.
#pragma once

#include <string_view>

#include "media/image.h"
#include "ui/canvas.h"
#include "ui/title_bar.h"
#include "ui/types.h"

namespace ui::style {

// One-pixel 3-D frame: `topLeft` on the top and left edges, `bottomRight` on the others.
void Frame3D(TCanvas& c, const TRect& r, TColor topLeft, TColor bottomRight);
void Bevel(TCanvas& c, const TRect& r, TBevelShape shape, TBevelStyle style);
void PanelBevel(TCanvas& c, const TRect& r, TBevelCut outer);

struct ButtonLook {
    bool hovered = false;
    bool pressed = false;
    bool enabled = true;
};
// A flat speed button: no border until hovered; the glyph (if any) left of the caption,
// both centred together; drawn greyed when disabled.
void FlatButton(TCanvas& c, const TRect& r, ButtonLook look, std::string_view caption,
                const TFont& font, const media::Image* glyph);
// A push button with a raised border; `isDefault` adds the dark outer line and focus mark.
void PushButton(TCanvas& c, const TRect& r, bool pressed, bool isDefault, std::string_view caption,
                const TFont& font);
void CheckBox(TCanvas& c, const TRect& r, bool checked, bool enabled);
void ErrorIcon(TCanvas& c, int x, int y);

// A window's own title bar: the caption band (blue while active, grey while not), the title in
// bold, the close button and, where the layout has one, minimise; `pressed` drawn pushed in.
void TitleBar(TCanvas& c, const TitleBarLayout& layout, std::string_view title, bool active,
              TitleBarPart pressed);

// Text drawn greyed, as a disabled control shows it: engraved highlight under a shadow.
void DisabledText(TCanvas& c, const TFont& font, int x, int y, std::string_view text);

}  // namespace ui::style
