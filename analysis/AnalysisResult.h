#pragma once

#include <cstddef>
#include <limits>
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
    enum class Kind {
        Number,   // `value`
        Text,     // `text`, a word such as the input a test took
        Numbers,  // `numbers`, one line in text
        Texts,    // `texts`, a line each in text
    };

    std::string name;
    std::optional<double> value;
    std::string unit;
    Kind kind = Kind::Number;
    std::string text;
    std::vector<double> numbers;
    std::vector<std::string> texts;
    // Significant digits the numbers are quoted to, in JSON and in text
    // (0: every digit that reads back; text 0: as JSON). An analysis whose
    // figures carry only so many meaningful digits says so here, once.
    int digits = 0;
    int textDigits = 0;
    // The text key of each line of a Texts figure (`warning` for each of
    // `warnings`); empty: the name.
    std::string textName{};
    // The most numbers a Numbers figure shows in text, followed by how many
    // there are in all; 0: every one.
    std::size_t textMost = 0;

    AnalysisFigure& Digits(int json, int inText = 0) {
        digits = json;
        textDigits = inText;
        return *this;
    }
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
    // Significant digits of each column (as AnalysisFigure::digits); empty:
    // every digit of each.
    std::vector<int> digits{};
    // The text key of each row's line where it differs from the name.
    std::string textName{};
    // Printed after this many figures; by default after all of them.
    std::size_t afterFigures = std::numeric_limits<std::size_t>::max();
    // False for a curve only drawn (a sine's spectrum): neither printed nor
    // in a script's dict.
    bool inJson = true;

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
    AnalysisFigure& Add(std::string name, std::optional<double> value, std::string unit);
    AnalysisFigure& AddText(std::string name, std::string text);
    // Numbers that are not finite are left out.
    AnalysisFigure& AddNumbers(std::string name, std::vector<double> numbers, std::string unit);
    AnalysisFigure& AddTexts(std::string name, std::vector<std::string> texts, std::string textName);
    // Adds a curve printed after the figures added so far.
    AnalysisCurve& AddCurve(AnalysisCurve curve);
    // Null when the result has no figure or curve of that name.
    const AnalysisFigure* Figure(const std::string& name) const;
    const AnalysisCurve* Curve(const std::string& name) const;
    // The figure's value, none when it is absent or has none.
    std::optional<double> Value(const std::string& name) const;
};

// A number as the printers quote it: to `digits` significant digits, or (0)
// every digit that reads back, a whole number without a point.
std::string FigureText(double value, int digits);

// "name: value" lines, with the rows of the curves marked for text in their
// place.
void PrintText(const AnalysisResult& result, std::ostream& out);
// One JSON object on one line: each figure as a number (null without a
// value), a string or an array, each curve as an array of rows, each row an
// array of numbers.
void PrintJson(const AnalysisResult& result, std::ostream& out);

}  // namespace tz4870
