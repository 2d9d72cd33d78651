#pragma once

#include <cstdint>
#include <span>

#include "analysis/SampleTimes.h"

namespace tz4870 {

// y = offset + amplitude·cos(2π·f·t + phase), fitted by least squares.
struct SineFitResult {
    double frequencyHz = 0.0;
    double amplitude = 0.0;
    double offset = 0.0;
    double phaseRadians = 0.0;  // at t = 0
    double residualRms = 0.0;
    int iterations = 0;
    // The steps settled before the most iterations were spent and the
    // equations stayed solvable.
    bool converged = false;
};

// The four-parameter sine fit (IEEE 1057): Gauss-Newton on amplitude, phase,
// offset and frequency, started from `startHz`, which must lie within a
// fraction of a frequency bin (1 / record length) of the tone. The codes are
// read once per iteration and never copied; evenly spaced samples take
// their sines by rotation from an exact one every few thousand samples.
SineFitResult FitSine(std::span<const std::int32_t> codes, const SampleTimes& times, double startHz);

// The frequency from `fromHz` to `toHz` (in `steps` even steps) at which the
// three-parameter fit (amplitude, phase, offset at that frequency) leaves
// the least residual: a start for FitSine where the spectrum's peak cannot
// be interpolated, beside DC or Nyquist. Evenly spaced samples only; a long
// record is read every few samples, which keeps its span and so its
// resolution.
double BestThreeParameterHz(std::span<const std::int32_t> codes, double periodSeconds, double fromHz,
                            double toHz, int steps);

}  // namespace tz4870
