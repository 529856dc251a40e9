// The game clock: each tick measures the time since the first move and shows it as nn:ss.
#include "blocker/blocker.h"

using namespace ui;

void TForm1::Timer1Timer(TObject*) {
    const TDateTime now = Now();
    // The display follows the wall clock, so a clock set back a little shows a smaller time.
    // Set back past the first move (a daylight-saving change, a time sync), it would go
    // negative: the game then counts as started that much earlier, and the display carries
    // on from the time it last showed instead of sticking at 00:00.
    if (now - StartTime < 0) StartTime = now - Elapsed;
    Elapsed = now - StartTime;
    DisplayTime->Caption = FormatNnSs(Elapsed);
}
