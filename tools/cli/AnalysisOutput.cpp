/*
 * Ends an analysing command by writing the picture, if one is named, and then printing the result.
 */
#include "tools/cli/AnalysisOutput.h"

#include <QColor>
#include <ostream>

#include "analysis/AnalysisResult.h"
#include "tools/cli/CliDriver.h"
#include "tools/cli/PictureFile.h"

namespace tz4870 {

int FinishAnalysis(const AnalysisOutput& output, const AnalysisResult& result,
                   const std::function<void(DeviceContext&)>& draw, std::ostream& out, std::ostream& err) {
    if (!output.plot.empty()) {
        const std::string creator = "tz4870-cli " + output.command;
        const std::string problem =
            WritePicture(output.plot, output.plotWidth, output.plotHeight, Qt::white, creator.c_str(), draw);
        // An empty string means success. On failure the function returns before printing, so `out`
        // never holds a result beside a missing picture.
        if (!problem.empty()) {
            err << creator << ": cannot write '" << output.plot << "': " << problem << '\n';
            return kExitFile;
        }
    }
    if (output.json) {
        PrintJson(result, out);
    } else {
        PrintText(result, out);
    }
    return kExitOk;
}

}  // namespace tz4870
