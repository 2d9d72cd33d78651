/*
 * Works out what one code is worth in the chosen units and rounds a mean to a code. With the
 * default 12 bits and 4.096 reference, volts come to 4.096 / 4096 = 0.001 per code.
 */
#include "display/DisplayModel.h"

#include <limits>

namespace tz4870 {

double DisplayModel::Scale() const {
    const double codes = static_cast<double>(std::int64_t{1} << resolutionBits);
    switch (units) {
        case DisplayUnits::Volts:
            return refVoltage / codes * spanFactor;
        case DisplayUnits::Ppm:
            return 1000000.0 / codes;
        case DisplayUnits::Counts:
            break;
    }
    return 1.0;
}

std::int32_t DisplayModel::DcCode(double mean) {
    const double rounded = mean >= 0 ? mean + 0.5 : mean - 0.5;
    // A mean of codes always fits; the clamp only keeps the conversion defined.
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    // Written as a negation so that a NaN mean, which fails every ordered comparison, also returns
    // here instead of reaching the cast.
    if (!(rounded > lo)) return std::numeric_limits<std::int32_t>::min();
    if (!(rounded < hi)) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(rounded);
}

}  // namespace tz4870
