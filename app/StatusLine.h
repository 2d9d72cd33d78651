#pragma once

#include <string>

#include "display/DisplayUnits.h"

namespace tz4870 {

// The status line for the display units: the DC code, in parentheses its value in the unit
// (the rounded code times the scale), and the RMS noise, always in counts.
std::wstring StatusLine(DisplayUnits units, std::int32_t dcCode, double displayScale, double rmsNoise);

}  // namespace tz4870
