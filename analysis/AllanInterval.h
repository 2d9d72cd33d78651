#pragma once

#include <cstddef>

#include "analysis/AllanDeviation.h"

namespace tz4870 {

// A 68 % (one-sigma) confidence interval of an Allan deviation.
struct AllanInterval {
    double degreesOfFreedom = 0.0;
    double low = 0.0;
    double high = 0.0;
};

// The interval of an overlapping Allan deviation point of a run of
// `sampleCount` samples, for white noise on the samples (the converter's
// own noise): the equivalent degrees of freedom of the overlapping
// estimator (Howe, Allan and Barnes, 1981), and the χ² quantiles by the
// Wilson–Hilferty approximation. Averaging times near a quarter of the run
// have a few degrees of freedom and a wide interval; the first ones a
// narrow one.
AllanInterval WhiteNoiseAllanInterval(const AllanPoint& point, std::size_t sampleCount);

}  // namespace tz4870
