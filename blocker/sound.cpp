// Sound effects, switched by the SFX check box.
#include "blocker/blocker.h"
#include "ui/sound.h"

using namespace ui;

void TForm1::PlaySfx(const std::string& Name) {
    if (SFX->Checked) PlaySoundResource(Name);
}

void TForm1::SFXClick(TObject*) { Label9->Caption = SFX->Checked ? "SFX     On" : "SFX     Off"; }
