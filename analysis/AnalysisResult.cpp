/*
 * Builds an analysis result figure by figure and prints it as text or JSON. The Add methods drop
 * values that are not finite and return the stored entry for further settings, while AddCurve
 * notes how many figures came before it. Both printers walk the result through InOrder, so figures
 * and curves appear in the same sequence in either format. They differ in what they leave out:
 * text skips figures without a value and curves not marked for it, JSON skips only curves with
 * `inJson` off.
 */
#include "analysis/AnalysisResult.h"

#include <algorithm>
#include <cmath>

#include "analysis/NumberFormat.h"

namespace tz4870 {

namespace {

// Columns beyond the end of `digits` get 0, which means every digit: with digits {6} and three
// columns, the first is quoted to 6 digits and the other two in full.
int ColumnDigits(const AnalysisCurve& curve, std::size_t column) {
    return column < curve.digits.size() ? curve.digits[column] : 0;
}

// A JSON string: the texts are our own, but a quote or a backslash would
// still break the object.
std::string JsonString(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') quoted.push_back('\\');
        quoted.push_back(c);
    }
    return quoted + "\"";
}

// Each figure and curve in its printing order: a curve goes before the
// figure its `afterFigures` names, or after the last.
template <typename OnFigure, typename OnCurve>
void InOrder(const AnalysisResult& result, OnFigure onFigure, OnCurve onCurve) {
    const std::size_t count = result.figures.size();
    // Runs one step past the last figure so that trailing curves are visited too. With 2 figures
    // and a curve whose `afterFigures` is 1, the order is figure 0, curve, figure 1.
    for (std::size_t i = 0; i <= count; ++i) {
        for (const AnalysisCurve& curve : result.curves) {
            // The clamp brings the default, the largest size_t, down to the figure count, so such
            // a curve comes last. Curves sharing a position keep the order they were added in.
            if (std::min(curve.afterFigures, count) == i) onCurve(curve);
        }
        if (i < count) onFigure(result.figures[i]);
    }
}

void PrintFigureText(const AnalysisFigure& figure, std::ostream& out) {
    // Text falls back to the JSON precision when it has none of its own.
    const int digits = figure.textDigits > 0 ? figure.textDigits : figure.digits;
    switch (figure.kind) {
        case AnalysisFigure::Kind::Number:
            if (figure.value) out << figure.name << ": " << FigureText(*figure.value, digits) << '\n';
            break;
        case AnalysisFigure::Kind::Text:
            out << figure.name << ": " << figure.text << '\n';
            break;
        case AnalysisFigure::Kind::Numbers: {
            // With `textMost` 3 and five numbers, the line shows the first three and ends in "...
            // (5 in all)"; JSON still lists all five.
            const std::size_t shown = figure.textMost > 0 ? std::min(figure.textMost, figure.numbers.size())
                                                          : figure.numbers.size();
            out << figure.name << ':';
            for (std::size_t i = 0; i < shown; ++i) out << ' ' << FigureText(figure.numbers[i], digits);
            if (shown < figure.numbers.size()) out << " ... (" << figure.numbers.size() << " in all)";
            out << '\n';
            break;
        }
        case AnalysisFigure::Kind::Texts:
            // Each text gets its own line under the same key, so an empty list prints nothing,
            // whereas JSON gives an empty array.
            for (const std::string& text : figure.texts)
                out << (figure.textName.empty() ? figure.name : figure.textName) << ": " << text << '\n';
            break;
    }
}

void PrintFigureJson(const AnalysisFigure& figure, std::ostream& out) {
    out << '"' << figure.name << "\": ";
    switch (figure.kind) {
        case AnalysisFigure::Kind::Number:
            // The key stays in the object without a value, so a reader finds the same keys for
            // short and long runs.
            out << (figure.value ? FigureText(*figure.value, figure.digits) : "null");
            break;
        case AnalysisFigure::Kind::Text:
            out << JsonString(figure.text);
            break;
        case AnalysisFigure::Kind::Numbers:
            out << '[';
            for (std::size_t i = 0; i < figure.numbers.size(); ++i)
                out << (i ? ", " : "") << FigureText(figure.numbers[i], figure.digits);
            out << ']';
            break;
        case AnalysisFigure::Kind::Texts:
            out << '[';
            for (std::size_t i = 0; i < figure.texts.size(); ++i)
                out << (i ? ", " : "") << JsonString(figure.texts[i]);
            out << ']';
            break;
    }
}

}  // namespace

std::string FigureText(double value, int digits) {
    return digits > 0 ? FormatNumber(value, digits) : FormatNumber(value);
}

std::vector<std::pair<double, double>> AnalysisCurve::Pairs(std::size_t y) const {
    std::vector<std::pair<double, double>> pairs;
    pairs.reserve(Rows());
    // `y` must be below the number of columns, since At does not check it; a curve without rows
    // gives an empty list.
    for (std::size_t row = 0; row < Rows(); ++row) pairs.emplace_back(At(row, 0), At(row, y));
    return pairs;
}

AnalysisFigure& AnalysisResult::Add(std::string name, std::optional<double> value, std::string unit) {
    // JSON has no way to write NaN or infinity, so such a value becomes none here and both
    // printers treat it as missing.
    if (value && !std::isfinite(*value)) value.reset();
    // The returned reference points into the `figures` vector, so it may dangle once another
    // figure is added; finish setting up one figure before adding the next.
    AnalysisFigure& figure = figures.emplace_back();
    figure.name = std::move(name);
    figure.value = value;
    figure.unit = std::move(unit);
    return figure;
}

AnalysisFigure& AnalysisResult::AddText(std::string name, std::string text) {
    // Goes through Add without a value, so Value gives none for a text figure; the kind is then
    // changed from the default Number.
    AnalysisFigure& figure = Add(std::move(name), std::nullopt, "");
    figure.kind = AnalysisFigure::Kind::Text;
    figure.text = std::move(text);
    return figure;
}

AnalysisFigure& AnalysisResult::AddNumbers(std::string name, std::vector<double> numbers, std::string unit) {
    // Removing entries closes the gaps, so positions in the stored list may differ from the
    // caller's, and the total shown in text counts only finite numbers.
    std::erase_if(numbers, [](double number) { return !std::isfinite(number); });
    AnalysisFigure& figure = Add(std::move(name), std::nullopt, std::move(unit));
    figure.kind = AnalysisFigure::Kind::Numbers;
    figure.numbers = std::move(numbers);
    return figure;
}

AnalysisFigure& AnalysisResult::AddTexts(std::string name, std::vector<std::string> texts,
                                         std::string textName) {
    AnalysisFigure& figure = Add(std::move(name), std::nullopt, "");
    figure.kind = AnalysisFigure::Kind::Texts;
    figure.texts = std::move(texts);
    figure.textName = std::move(textName);
    return figure;
}

AnalysisCurve& AnalysisResult::AddCurve(AnalysisCurve curve) {
    // Overwrites whatever position the caller put in the curve, so the order of the Add calls
    // decides where it prints.
    curve.afterFigures = figures.size();
    return curves.emplace_back(std::move(curve));
}

const AnalysisFigure* AnalysisResult::Figure(const std::string& name) const {
    for (const AnalysisFigure& figure : figures) {
        // If two figures share a name, the first one added is found.
        if (figure.name == name) return &figure;
    }
    return nullptr;
}

const AnalysisCurve* AnalysisResult::Curve(const std::string& name) const {
    for (const AnalysisCurve& curve : curves) {
        if (curve.name == name) return &curve;
    }
    return nullptr;
}

std::optional<double> AnalysisResult::Value(const std::string& name) const {
    const AnalysisFigure* figure = Figure(name);
    // None can mean either that no such figure exists or that it has no value; Figure tells these
    // apart.
    return figure ? figure->value : std::nullopt;
}

void PrintText(const AnalysisResult& result, std::ostream& out) {
    InOrder(
        result, [&](const AnalysisFigure& figure) { PrintFigureText(figure, out); },
        [&](const AnalysisCurve& curve) {
            if (!curve.inText) return;
            for (std::size_t row = 0; row < curve.Rows(); ++row) {
                out << (curve.textName.empty() ? curve.name : curve.textName) << ':';
                for (std::size_t column = 0; column < curve.columns.size(); ++column)
                    out << ' ' << FigureText(curve.At(row, column), ColumnDigits(curve, column));
                out << '\n';
            }
        });
}

void PrintJson(const AnalysisResult& result, std::ostream& out) {
    // Empty until something has been written, then a comma. A curve that is skipped returns before
    // touching it, so no stray comma appears.
    const char* separator = "";
    out << '{';
    InOrder(
        result,
        [&](const AnalysisFigure& figure) {
            out << separator;
            PrintFigureJson(figure, out);
            separator = ", ";
        },
        [&](const AnalysisCurve& curve) {
            if (!curve.inJson) return;
            // Rows are nested arrays: two rows of two columns come out as [[1, 2], [3, 4]], and a
            // curve without rows as [].
            out << separator << '"' << curve.name << "\": [";
            for (std::size_t row = 0; row < curve.Rows(); ++row) {
                out << (row ? ", [" : "[");
                for (std::size_t column = 0; column < curve.columns.size(); ++column)
                    out << (column ? ", " : "") << FigureText(curve.At(row, column), ColumnDigits(curve, column));
                out << ']';
            }
            out << ']';
            separator = ", ";
        });
    out << "}\n";
}

}  // namespace tz4870
