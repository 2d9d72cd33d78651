#pragma once

#include <string>

namespace tz4870 {

// A number for a machine to read back (JSON, CSV): the shortest form with at
// most `significantDigits` digits, '.' as the decimal mark whatever the
// process locale (a Qt application sets the user's), never NaN or infinity
// (written as 0, which JSON and spreadsheets accept).
std::string FormatNumber(double value, int significantDigits = 9);

}  // namespace tz4870
