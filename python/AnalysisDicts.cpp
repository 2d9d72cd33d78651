#include "python/AnalysisDicts.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>

#include "analysis/AnalysisResult.h"
#include "analysis/CodeDensity.h"
#include "analysis/LinearityResult.h"
#include "analysis/NumberFormat.h"
#include "analysis/SineAnalysis.h"
#include "analysis/SineAnalysisResult.h"
#include "python/Arrays.h"
#include "python/Errors.h"
#include "python/NoiseDict.h"

namespace py = pybind11;
using namespace py::literals;

namespace tz4870::python {

namespace {

using Codes = py::array_t<std::int32_t, py::array::c_style>;

// A curve's numbers as its printer quotes them, so that the array and the
// JSON agree.
void QuoteColumns(AnalysisCurve& curve) {
    const std::size_t columns = curve.columns.size();
    for (std::size_t column = 0; column < std::min(columns, curve.digits.size()); ++column) {
        if (curve.digits[column] <= 0) continue;
        for (std::size_t i = column; i < curve.values.size(); i += columns) {
            const std::string text = FormatNumber(curve.values[i], curve.digits[column]);
            std::from_chars(text.data(), text.data() + text.size(), curve.values[i]);
        }
    }
}

std::span<const std::int32_t> Run(const Codes& codes) {
    if (codes.ndim() != 1) throw py::value_error("codes must be one-dimensional");
    return {codes.data(), static_cast<std::size_t>(codes.size())};
}

void CheckBits(std::int32_t bits) {
    if (bits < 12 || bits > 20) throw py::value_error("bits must be from 12 to 20");
}

// The analysis with the interpreter's lock released; a record that cannot
// give the figures raises AnalysisError with the command line's message.
template <typename Analyse>
AnalysisResult Analysed(Analyse analyse) {
    std::optional<std::string> refused;
    AnalysisResult result;
    {
        py::gil_scoped_release release;
        try {
            result = analyse();
        } catch (const std::invalid_argument& error) {
            refused = error.what();
        }
    }
    if (refused) Raise(Failure::Analysis, *refused);
    return result;
}

py::dict Linearity(const Codes& codes, std::int32_t bits, const std::string& input,
                   std::optional<std::pair<std::int32_t, std::int32_t>> window, const std::string& line) {
    const auto run = Run(codes);
    CheckBits(bits);
    CodeDensityOptions options;
    if (input == "sine") {
        options.input = CodeDensityOptions::Input::Sine;
    } else if (input == "ramp") {
        options.input = CodeDensityOptions::Input::Ramp;
    } else {
        throw py::value_error("input must be 'sine' or 'ramp'");
    }
    if (line == "best-fit") {
        options.line = CodeDensityOptions::Line::BestFit;
    } else if (line == "end-point") {
        options.line = CodeDensityOptions::Line::EndPoint;
    } else {
        throw py::value_error("line must be 'best-fit' or 'end-point'");
    }
    constexpr std::int32_t kWidestCode = 1 << 24;
    if (window &&
        (window->first > window->second || window->first < -kWidestCode || window->second > kWidestCode))
        throw py::value_error("codes must be (lo, hi), two whole codes with lo at most hi");
    options.window = window;
    // As the command: the whole range must be overdriven, a window of codes
    // need only lie inside the codes hit.
    if (!window) options.range = ConverterCodeRange(bits);
    return ResultDict(Analysed([&] {
        CodeHistogram histogram;
        histogram.Add(run);
        return LinearityResult(AnalyseCodeDensity(histogram, options));
    }));
}

py::dict Sine(const Codes& codes, std::int32_t bits, std::optional<double> periodMs,
              const std::string& window, int harmonics) {
    auto run = Run(codes);
    CheckBits(bits);
    if (periodMs && !(*periodMs >= 0.001 && *periodMs <= 3600000))
        throw py::value_error("period_ms must be from 0.001 (1 microsecond) to 3600000 (an hour)");
    SineOptions options;
    options.bits = bits;
    if (window == "bh7") {
        options.window = SineOptions::Window::BlackmanHarris7;
    } else if (window == "rect") {
        options.window = SineOptions::Window::Rectangular;
    } else if (window == "hann") {
        options.window = SineOptions::Window::Hann;
    } else {
        throw py::value_error("window must be 'bh7', 'rect' or 'hann'");
    }
    if (harmonics < 2 || harmonics > 100)
        throw py::value_error("harmonics must be a whole number from 2 to 100");
    options.highestHarmonic = harmonics;
    run = run.first(std::min(run.size(), kMostHeldCodes));
    return ResultDict(Analysed([&] {
        const SampleTimes times{{}, periodMs.value_or(1000.0) / 1000.0};
        return SineAnalysisResult(AnalyseSine(run, times, options), periodMs.has_value());
    }));
}

}  // namespace

py::dict ResultDict(AnalysisResult&& result) {
    std::string json;
    {
        py::gil_scoped_release release;
        std::ostringstream out;
        PrintJson(result, out);
        json = out.str();
    }
    py::dict figures = py::module_::import("json").attr("loads")(json);
    for (AnalysisCurve& curve : result.curves) {
        QuoteColumns(curve);
        const auto rows = static_cast<py::ssize_t>(curve.Rows());
        const auto columns = static_cast<py::ssize_t>(curve.columns.size());
        figures[py::str(curve.name)] = ToArray(std::move(curve.values), {rows, columns});
    }
    return figures;
}

void BindAnalyses(py::module_& module) {
    module.def("linearity", &Linearity, "codes"_a, "bits"_a, "input"_a, "window"_a, "line"_a);
    module.def("sine", &Sine, "codes"_a, "bits"_a, "period_ms"_a, "window"_a, "harmonics"_a);
}

}  // namespace tz4870::python
