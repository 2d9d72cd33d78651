#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

namespace tz4870 {

class LogRun;

// How far `written` of `points` is, as a bar and a count:
// "[#########.....................]  30%  300/1000 points".
std::string ProgressText(std::int64_t written, std::int64_t points);
// The time left at the pace so far, or at the period before any point.
std::string TimeLeftText(std::int64_t written, std::int64_t points, double elapsedSeconds,
                         std::int32_t periodMs);

// The spacing the run's codes really had, which an analysis of the file needs
// as its --period. Beside the progress, on a terminal only: the messages a
// script reads stay as they are. `prefix` names the board when there are several.
void ShowRate(std::ostream& err, const LogRun& run, bool terminal, const std::string& prefix = "");

}  // namespace tz4870
