// The game clock: each tick measures the time since the first move and shows it as nn:ss.
#include "blocker/blocker.h"

using namespace ui;

void TForm1::Timer1Timer(TObject*) {
    Elapsed = Now() - StartTime;
    // A system clock set back before the first move would give a negative time.
    if (Elapsed < 0) Elapsed = 0;
    DisplayTime->Caption = FormatNnSs(Elapsed);
}
