#pragma once

#include <string>
#include <utility>
#include <vector>

#include "analysis/AnalysisResult.h"

namespace tz4870 {

// The 68 % interval of each point of the noise result's `adev` curve as
// (low, high) pairs in codes, in the curve's order: the error bars of its
// plot. Empty when the result has no Allan deviation.
std::vector<std::pair<double, double>> AllanBounds(const AnalysisResult& result);

// The Allan deviation with its interval as CSV (CR LF, a header row, '.'
// as the decimal mark, every digit a figure needs): tau_s, adev_codes,
// low_codes, high_codes. Only the header when the result has no Allan
// deviation.
std::string AllanCsv(const AnalysisResult& result);

}  // namespace tz4870
