/*
 * Turns a span of codes into the noise analysis dict. The calculation runs with the interpreter's
 * lock released, so the caller must keep the codes alive and unchanged until it returns; the dict
 * is built with the lock held again.
 */
#include "python/NoiseDict.h"

#include <algorithm>
#include <utility>

#include "analysis/AnalysisResult.h"
#include "analysis/NoiseAccumulator.h"
#include "analysis/NoiseAnalysis.h"
#include "display/DisplayModel.h"
#include "python/AnalysisDicts.h"

namespace py = pybind11;

namespace tz4870::python {

pybind11::dict NoiseDict(std::span<const std::int32_t> codes, const CodeScale& scale) {
    AnalysisResult result;
    {
        py::gil_scoped_release release;
        NoiseAccumulator accumulator;
        accumulator.Add(codes);
        NoiseScale noiseScale;
        noiseScale.resolutionBits = scale.bits;
        noiseScale.voltsPerCode =
            DisplayModel{DisplayUnits::Volts, scale.refVoltage, scale.bits, scale.span}.Scale();
        // A period of 100 ms gives 10 Hz; without a period the rate is left unset.
        if (scale.periodMs) noiseScale.sampleRateHz = 1000.0 / *scale.periodMs;
        // The accumulator has taken every code; only this part is capped.
        const auto held = codes.first(std::min(codes.size(), kMostHeldCodes));
        result = AnalyseNoise(accumulator.Figures(scale.bits), held, noiseScale);
    }
    return ResultDict(std::move(result));
}

}  // namespace tz4870::python
