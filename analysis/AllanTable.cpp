#include "analysis/AllanTable.h"

#include "analysis/NumberFormat.h"

namespace tz4870 {

namespace {

// The bounds curve is built point for point with the deviation; a result
// from elsewhere that lacks it, or disagrees in length, has no bounds.
const AnalysisCurve* MatchingBounds(const AnalysisResult& result) {
    const AnalysisCurve* adev = result.Curve("adev");
    const AnalysisCurve* bounds = result.Curve("adev_bounds");
    if (!adev || !bounds || bounds->columns.size() < 3 || bounds->Rows() != adev->Rows()) return nullptr;
    return bounds;
}

}  // namespace

std::vector<std::pair<double, double>> AllanBounds(const AnalysisResult& result) {
    std::vector<std::pair<double, double>> pairs;
    const AnalysisCurve* bounds = MatchingBounds(result);
    if (!bounds) return pairs;
    pairs.reserve(bounds->Rows());
    for (std::size_t row = 0; row < bounds->Rows(); ++row)
        pairs.emplace_back(bounds->At(row, 1), bounds->At(row, 2));
    return pairs;
}

std::string AllanCsv(const AnalysisResult& result) {
    std::string csv = "tau_s,adev_codes,low_codes,high_codes\r\n";
    const AnalysisCurve* adev = result.Curve("adev");
    const AnalysisCurve* bounds = MatchingBounds(result);
    if (!adev || !bounds) return csv;
    for (std::size_t row = 0; row < adev->Rows(); ++row) {
        csv += FormatNumber(adev->At(row, 0)) + ',' + FormatNumber(adev->At(row, 1)) + ',' +
               FormatNumber(bounds->At(row, 1)) + ',' + FormatNumber(bounds->At(row, 2)) + "\r\n";
    }
    return csv;
}

}  // namespace tz4870
