#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "datafiles/CodeLine.h"
#include "display/DisplayUnits.h"

namespace tz4870 {

// The status line for the display units: the DC code, in parentheses its value in the unit
// (the rounded code times the scale), and the RMS noise, always in counts.
std::wstring StatusLine(DisplayUnits units, std::int32_t dcCode, double displayScale, double rmsNoise);

// A data file on display: its name, the count its header announced, the
// codes it held, how many of those were lines read as 0 for not being a
// number and how many numbers outside the converter's codes (`limits`).
struct StatusSource {
    std::string fileName;
    std::int32_t announced = 0;
    std::int32_t read = 0;
    std::int32_t notNumbers = 0;
    std::int32_t outOfRange = 0;
    CodeLimits limits = {};
};

// What follows the status line: the RMS noise in the unit (counts need no
// second figure) and where the samples come from: "N samples" of the live
// view, or the file's name with "N points", "N of M points (ended early)"
// when it was cut short. The lines that were not numbers are the title's
// notice, not part of this line (which a narrow window cuts off).
std::wstring StatusDetail(DisplayUnits units, double displayScale, double rmsNoise, std::int32_t shown,
                          const std::optional<StatusSource>& source);

}  // namespace tz4870
