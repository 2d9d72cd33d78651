#pragma once

#include <string>

namespace tz4870 {

// A figure for a person to quote or a machine to read back (text, JSON,
// CSV): a whole number with every digit, any other value in the fewest
// digits that read back as the same double, '.' as the decimal mark
// whatever the process locale (a Qt application sets the user's). A value
// that is not finite has no figure: callers leave it out or write null;
// here it is written as 0, which JSON and spreadsheets accept.
std::string FormatNumber(double value);

// The same rounded to at most `significantDigits`, for a display where a
// short figure reads better than an exact one.
std::string FormatNumber(double value, int significantDigits);

}  // namespace tz4870
