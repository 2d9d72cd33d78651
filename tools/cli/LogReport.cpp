/*
 * Turns a run's counts and timing into the short texts shown beside it: a progress bar, the time
 * left and the real spacing. The first two only build strings from their arguments, and the caller
 * decides where to draw them; ShowRate writes by itself, but only to a terminal and only when the
 * run has a rate.
 */
#include "tools/cli/LogReport.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

#include "session/LogRun.h"

namespace tz4870 {

namespace {

std::string Clock(double seconds) {
    // Rounds to the nearest second: 3661.6 becomes 3662 and prints as 1:01:02.
    const auto total = static_cast<long long>(seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
    return text;
}

}  // namespace

std::string ProgressText(std::int64_t written, std::int64_t points) {
    // A run of no points counts as done, which avoids dividing by zero. The cap at 1.0 keeps
    // `filled` within the bar's width, since a negative remainder would turn into a huge string
    // length.
    const double done =
        points > 0 ? std::min(1.0, static_cast<double>(written) / static_cast<double>(points)) : 1.0;
    constexpr int kWidth = 30;
    const int filled = static_cast<int>(done * kWidth);
    char percent[8];
    std::snprintf(percent, sizeof percent, "%3d%%", static_cast<int>(done * 100));
    return "[" + std::string(static_cast<std::size_t>(filled), '#') +
           std::string(static_cast<std::size_t>(kWidth - filled), '.') + "] " + percent + "  " +
           std::to_string(written) + '/' + std::to_string(points) + " points";
}

std::string TimeLeftText(std::int64_t written, std::int64_t points, double elapsedSeconds,
                         std::int32_t periodMs) {
    const std::int64_t left = std::max<std::int64_t>(0, points - written);
    // Average time per point so far, times the points left: 200 of 1000 in 20 s leaves 800 at 0.1
    // s, or 0:01:20.
    const double secondsLeft = written > 0
                                   ? elapsedSeconds / static_cast<double>(written) * static_cast<double>(left)
                                   : static_cast<double>(left) * periodMs / 1000.0;
    return Clock(secondsLeft) + " left";
}

void ShowRate(std::ostream& err, const LogRun& run, bool terminal, const std::string& prefix) {
    const std::string rate = run.RateText();
    if (terminal && !rate.empty()) err << prefix << rate << ".\n";
}

}  // namespace tz4870
