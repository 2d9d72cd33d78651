#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "rules/ChoiceRule.h"
#include "rules/NumberRule.h"

namespace tz4870::rules {

// What a request may ask, once for the command line, the Python module and
// the window.

// A log: its points, its sample period (the pause after each sample, whole
// milliseconds, as the Data Logging dialog's field), a duration's hours,
// minutes and seconds, and the reference its header states.
inline constexpr NumberRule kLogPoints{0, 5000000, true, false, "a whole number from 0 to 5000000"};
inline constexpr NumberRule kLogPeriodMs{0, 1000, true, false, "milliseconds from 0 to 1000"};
inline constexpr NumberRule kDurationField{0, 60, true, false, "from 0 to 60"};
// A header stating 0 V would be read back as the default 4.096 V.
inline constexpr NumberRule kLogRefVoltage{0, 10.5, false, true, "volts above 0, at most 10.5"};
inline constexpr NumberRule kReadAhead{1, 64, true, false, "a whole number from 1 to 64"};
// The long logs of the command line and Python (the dialog keeps kLogPoints):
// up to a year of the fastest controller to an HDF5 record, and to a text
// log what the 32-bit count of its header can announce; a new file every N
// points of a rotated run.
inline constexpr NumberRule kLongLogPoints{0, 100000000000, true, false,
                                           "a whole number from 0 to 100000000000"};
inline constexpr std::int64_t kMostTextLogPoints = 2147483647;
inline constexpr NumberRule kRotatePoints{1, 100000000000, true, false,
                                          "a whole number from 1 to 100000000000"};
// A capture's samples: far beyond what a run reads, short of overflowing a count.
inline constexpr NumberRule kCaptureCount{0, 1e12, true, false, "a whole number of samples"};

// An analysis: the interval between a record's samples (below a microsecond
// the rate would overflow to nothing useful; above an hour a run of codes is
// no longer a noise measurement), the converter, the reference and span it
// is read against, the harmonics a sine's THD takes.
inline constexpr NumberRule kAnalysisPeriodMs{0.001, 3600000, false, false,
                                              "milliseconds from 0.001 (1 us) to 3600000 (an hour)"};
inline constexpr NumberRule kBits{12, 20, true, false, "a resolution from 12 to 20"};
inline constexpr NumberRule kRefVoltage{0, 10.5, false, false, "a voltage from 0 to 10.5"};
inline constexpr NumberRule kSpan{0, 1000, false, true, "a span above 0, at most 1000"};
inline constexpr NumberRule kHarmonics{2, 100, true, false, "a whole number from 2 to 100"};
// Codes as data files hold them, with room beyond the widest converter's.
inline constexpr NumberRule kCode{-(1 << 24), 1 << 24, true, false, "a whole code"};

inline constexpr const char* kWindowNames[] = {"bh7", "rect", "hann"};
inline constexpr ChoiceRule kWindow{kWindowNames, "bh7, rect or hann"};
inline constexpr const char* kInputNames[] = {"sine", "ramp"};
inline constexpr ChoiceRule kInput{kInputNames, "sine or ramp"};
inline constexpr const char* kLineNames[] = {"best-fit", "end-point"};
inline constexpr ChoiceRule kLine{kLineNames, "best-fit or end-point"};

// A window of codes, LO:HI, both whole codes with LO at most HI.
inline constexpr const char* kCodeRangeNeeds = "LO:HI, two whole codes with LO at most HI";
bool AllowsCodeRange(double lo, double hi);
std::optional<std::pair<std::int32_t, std::int32_t>> ParseCodeRange(std::string_view text);

// "H:M:S", each field 0 to 60, as whole seconds.
std::optional<std::int64_t> ParseDuration(std::string_view text);
// The longest duration, 60:60:60.
inline constexpr std::int64_t kLongestDurationS = (60 * 60 + 60) * 60 + 60;

// "H:M:S" of a long log, hours 0 to 720, minutes and seconds 0 to 60, at
// most 30 days, as whole seconds.
std::optional<std::int64_t> ParseLongDuration(std::string_view text);
inline constexpr std::int64_t kLongestLongDurationS = 30LL * 24 * 3600;
inline constexpr const char* kLongDurationNeeds =
    "H:M:S, hours 0 to 720, minutes and seconds 0 to 60, at most 30 days";

// Why a long log of `points` cannot go to `path` (a text log beyond its
// 32-bit count, naming the way out), or nothing.
std::optional<std::string> LongLogProblem(std::int64_t points, bool hdfRecord);

// How many points a log of `milliseconds` fills at `periodMs` (the Data
// Logging dialog's rule: the time over the period, truncated), or why it
// cannot be logged.
struct DurationPoints {
    enum class Problem { None, PeriodBelow1Ms, TooManyPoints };
    Problem problem = Problem::None;
    std::int64_t points = 0;
    // "gives N points at this period, more than the 5000000 one run can log"
    std::string TooManyText() const;
};
DurationPoints PointsForDuration(std::int64_t milliseconds, std::int64_t periodMs);

}  // namespace tz4870::rules
