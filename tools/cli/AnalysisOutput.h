#pragma once

#include <functional>
#include <iosfwd>
#include <string>

namespace tz4870 {

class DeviceContext;
struct AnalysisResult;

// What an analysing command's --plot and --json ask for.
struct AnalysisOutput {
    std::string command;
    bool json = false;
    std::string plot;  // empty: no picture
    int plotWidth = 0;
    int plotHeight = 0;
};

// The end of an analysing command: the picture drawn by `draw` when one is
// asked for (WritePicture: PNG or PDF, written whole), then the result as
// text or JSON on `out`. kExitOk, or kExitFile after telling `err` why the
// picture could not be written, with nothing printed.
int FinishAnalysis(const AnalysisOutput& output, const AnalysisResult& result,
                   const std::function<void(DeviceContext&)>& draw, std::ostream& out, std::ostream& err);

}  // namespace tz4870
