#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace tz4870 {

// A named figure. The name is the key the command line prints (text and
// JSON alike), so it carries its unit where one is needed to read it
// (`std_volts`); `unit` says it again for a display. No value means the run
// was too short for this figure: it is left out of the text and is null in
// JSON, never a made-up 0.
struct AnalysisFigure {
    std::string name;
    std::optional<double> value;
    std::string unit;
};

// A curve as a table: one row of `columns.size()` numbers per point, row
// after row in `values`, ready to become an (n, k) array.
struct AnalysisCurve {
    std::string name;
    std::vector<std::string> columns;
    std::vector<double> values;
    // One text line per row ("name: x y ..."); a curve of thousands of
    // points is left to JSON.
    bool inText = false;

    std::size_t Rows() const { return columns.empty() ? 0 : values.size() / columns.size(); }
    double At(std::size_t row, std::size_t column) const { return values[row * columns.size() + column]; }
    // Column `y` against column 0, the form a plot takes.
    std::vector<std::pair<double, double>> Pairs(std::size_t y = 1) const;
};

// What an analysis found, in the order it is printed: the same result feeds
// the command line's text and JSON and the window's panels, so that they
// cannot disagree.
struct AnalysisResult {
    std::vector<AnalysisFigure> figures;
    std::vector<AnalysisCurve> curves;

    // Adds a figure; a value that is not finite counts as none.
    void Add(std::string name, std::optional<double> value, std::string unit);
    // Null when the result has no figure or curve of that name.
    const AnalysisFigure* Figure(const std::string& name) const;
    const AnalysisCurve* Curve(const std::string& name) const;
    // The figure's value, none when it is absent or has none.
    std::optional<double> Value(const std::string& name) const;
};

// "name: value" lines, then the rows of the curves marked for text.
void PrintText(const AnalysisResult& result, std::ostream& out);
// One JSON object on one line: each figure as a number (null without a
// value), each curve as an array of rows, each row an array of numbers.
void PrintJson(const AnalysisResult& result, std::ostream& out);

}  // namespace tz4870
