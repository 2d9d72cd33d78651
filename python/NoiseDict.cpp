/*
 * Runs the noise analysis with the interpreter's lock released, then builds the dict by parsing
 * the JSON text of the result and adding each curve as an array.
 */
#include "python/NoiseDict.h"

#include <algorithm>
#include <sstream>
#include <utility>

#include "analysis/AnalysisResult.h"
#include "analysis/NoiseAccumulator.h"
#include "analysis/NoiseAnalysis.h"
#include "display/DisplayModel.h"
#include "python/Arrays.h"

namespace py = pybind11;

namespace tz4870::python {

pybind11::dict NoiseDict(std::span<const std::int32_t> codes, const CodeScale& scale) {
    AnalysisResult result;
    std::string json;
    {
        // Only C++ objects may be used until this block ends; `result` and `json` are declared
        // outside it to outlive it.
        py::gil_scoped_release release;
        NoiseAccumulator accumulator;
        accumulator.Add(codes);
        NoiseScale noiseScale;
        noiseScale.resolutionBits = scale.bits;
        noiseScale.voltsPerCode =
            DisplayModel{DisplayUnits::Volts, scale.refVoltage, scale.bits, scale.span}.Scale();
        if (scale.periodMs) noiseScale.sampleRateHz = 1000.0 / *scale.periodMs;
        // The figures cover all the codes; only the curves are held to this limit.
        const auto held = codes.first(std::min(codes.size(), kMostHeldCodes));
        result = AnalyseNoise(accumulator.Figures(scale.bits), held, noiseScale);
        std::ostringstream out;
        PrintJson(result, out);
        json = out.str();
    }
    // The printer's own text, read back: the keys, nulls, whole numbers and
    // digits are the command's.
    py::dict figures = py::module_::import("json").attr("loads")(json);
    for (AnalysisCurve& curve : result.curves) {
        // Rows and columns are taken before `values` is moved out, as the moved-from curve can no
        // longer be relied on for its shape.
        const auto rows = static_cast<py::ssize_t>(curve.Rows());
        const auto columns = static_cast<py::ssize_t>(curve.columns.size());
        figures[py::str(curve.name)] = ToArray(std::move(curve.values), {rows, columns});
    }
    return figures;
}

}  // namespace tz4870::python
