// Pure arithmetic of the Windows backend: pixel scale for a monitor's dpi, layout
// coordinates of a scaled client point, and the local calendar time as a date-time number.
#pragma once

namespace platform::win32 {

// The layout is drawn for 96 dpi. At twice that or more each layout pixel becomes an N × N
// block, N the whole multiple; in between (125-175 %) it stays 1:1, sharp rather than blurred.
int PixelScale(unsigned dpi);

// A client coordinate of a window drawn at `scale`, in layout pixels (rounded down, also
// left of or above the window while the mouse is captured).
int ToLayout(int client, int scale);

// Days since 1899-12-30 with the time of day as the fraction, for a calendar date and time.
double DateTimeOf(int year, int month, int day, int hour, int minute, int second, int millisecond);

}  // namespace platform::win32
