/*
 * Keeps figures and curves in the order they were added, finds them by name, and writes them out
 * as text or JSON. Both writers walk the figures before the curves and share one number format.
 * They differ in what they drop: text skips figures without a value and curves not marked for it,
 * while JSON keeps both.
 */
#include "analysis/AnalysisResult.h"

#include <cmath>

#include "analysis/NumberFormat.h"

namespace tz4870 {

std::vector<std::pair<double, double>> AnalysisCurve::Pairs(std::size_t y) const {
    std::vector<std::pair<double, double>> pairs;
    // `y` must be below columns.size(): At checks no bounds, so a larger one would read into a
    // later row or past the end.
    pairs.reserve(Rows());
    for (std::size_t row = 0; row < Rows(); ++row) pairs.emplace_back(At(row, 0), At(row, y));
    return pairs;
}

void AnalysisResult::Add(std::string name, std::optional<double> value, std::string unit) {
    if (value && !std::isfinite(*value)) value.reset();
    figures.push_back({std::move(name), value, std::move(unit)});
}

// The pointer leads into `figures`, so a later Add can leave it dangling. Among equal names the
// first one added is found.
const AnalysisFigure* AnalysisResult::Figure(const std::string& name) const {
    for (const AnalysisFigure& figure : figures) {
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
    return figure ? figure->value : std::nullopt;
}

void PrintText(const AnalysisResult& result, std::ostream& out) {
    for (const AnalysisFigure& figure : result.figures) {
        if (figure.value) out << figure.name << ": " << FormatNumber(*figure.value) << '\n';
    }
    for (const AnalysisCurve& curve : result.curves) {
        if (!curve.inText) continue;
        for (std::size_t row = 0; row < curve.Rows(); ++row) {
            out << curve.name << ':';
            for (std::size_t column = 0; column < curve.columns.size(); ++column) {
                out << ' ' << FormatNumber(curve.At(row, column));
            }
            out << '\n';
        }
    }
}

void PrintJson(const AnalysisResult& result, std::ostream& out) {
    // Empty until the first member is out, then a comma; figures and curves share it, so a result
    // without figures still starts correctly.
    const char* separator = "";
    out << '{';
    for (const AnalysisFigure& figure : result.figures) {
        out << separator << '"' << figure.name
            << "\": " << (figure.value ? FormatNumber(*figure.value) : "null");
        separator = ", ";
    }
    for (const AnalysisCurve& curve : result.curves) {
        out << separator << '"' << curve.name << "\": [";
        for (std::size_t row = 0; row < curve.Rows(); ++row) {
            out << (row ? ", [" : "[");
            for (std::size_t column = 0; column < curve.columns.size(); ++column) {
                out << (column ? ", " : "") << FormatNumber(curve.At(row, column));
            }
            out << ']';
        }
        out << ']';
        separator = ", ";
    }
    out << "}\n";
}

}  // namespace tz4870
