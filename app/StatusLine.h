#pragma once

#include <string>

namespace tz4870 {

// The DC code: the mean rounded to the nearest integer, halves away from
// zero (2.5 gives 3, -2.5 gives -3).
int DcCode(double mean);

// The status line for the display units (1008 volts, 1009 counts, 1010 and
// anything else PPM): the DC code, in parentheses its value in the unit
// (the rounded code times the scale), and the RMS noise, always in counts.
std::wstring StatusLine(int units, int dcCode, double displayScale, double rmsNoise);

}  // namespace tz4870
