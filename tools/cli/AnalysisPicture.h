#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tz4870 {

class DeviceContext;
struct AnalysisResult;

// What an analysis's command draws for --plot and, where it has a table to
// write, writes for --csv. Each analysis registers its own in its own file
// of the command line, by the analysis's name.
struct AnalysisPicture {
    std::string analysis;
    int width = 0;
    int height = 0;
    std::string plotHelp;  // "DNL above INL against the code, as PNG or PDF (1200x800)"
    bool needsPeriod = false;
    std::function<void(const AnalysisResult&, DeviceContext&)> draw;
    // Empty: the command has no --csv.
    std::string csvHelp;
    std::function<std::string(const AnalysisResult&)> csv;
};

std::vector<AnalysisPicture>& AnalysisPictures();
// Null when the analysis draws nothing.
const AnalysisPicture* FindAnalysisPicture(const std::string& analysis);

struct AnalysisPictureRegistration {
    explicit AnalysisPictureRegistration(AnalysisPicture picture) {
        AnalysisPictures().push_back(std::move(picture));
    }
};

}  // namespace tz4870
