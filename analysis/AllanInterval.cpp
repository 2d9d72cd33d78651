#include "analysis/AllanInterval.h"

#include <algorithm>
#include <cmath>

namespace tz4870 {

namespace {

// The p-quantile of χ²/ν for ν degrees of freedom, z being the standard
// normal quantile of p.
double ChiSquareOverDof(double dof, double z) {
    const double a = 2.0 / (9.0 * dof);
    return std::pow(1.0 - a + z * std::sqrt(a), 3);
}

}  // namespace

AllanInterval WhiteNoiseAllanInterval(const AllanPoint& point, std::size_t sampleCount) {
    // The estimator's N counts phase points: one more than the samples,
    // which are frequency-like values.
    const double n = static_cast<double>(sampleCount) + 1.0;
    // The point averaged m samples over n - 2m differences.
    const double m = std::max(1.0, (n - static_cast<double>(point.terms)) / 2.0);
    const double dof = std::max(
        1.0, (3.0 * (n - 1.0) / (2.0 * m) - 2.0 * (n - 2.0) / n) * 4.0 * m * m / (4.0 * m * m + 5.0));
    AllanInterval interval;
    interval.degreesOfFreedom = dof;
    // A high reading of the estimate means a low true deviation.
    interval.low = point.deviation / std::sqrt(ChiSquareOverDof(dof, 1.0));
    interval.high = point.deviation / std::sqrt(ChiSquareOverDof(dof, -1.0));
    return interval;
}

}  // namespace tz4870
