#pragma once

#include <cstdint>
#include <optional>

#include "display/DisplayUnits.h"

namespace tz4870 {

// How codes become what the user reads: the units with what a code is worth
// in them, the DC code and the histogram's centre. The status line, the
// plots, the printed page and every command-line output take their numbers
// from here, so that a rule changed here changes everywhere at once.
struct DisplayModel {
    DisplayUnits units = DisplayUnits::Volts;
    double refVoltage = 4.096;
    std::int32_t resolutionBits = 12;
    // The converter's input span as a multiple of the reference.
    double spanFactor = 1.0;

    // Display units per code: volts per code (the span included), millionths
    // of the full code range per code, or 1 for codes.
    double Scale() const;
    const char* UnitName() const { return tz4870::UnitName(units); }
    bool InVolts() const { return units == DisplayUnits::Volts; }

    // The mean rounded to the nearest code, halves away from zero (2.5 gives
    // 3, -2.5 gives -3); means beyond 32 bits are held at its ends.
    static std::int32_t DcCode(double mean);

    // The histogram is centred on the DC code unless the user fixed a centre.
    static std::int32_t HistogramCentre(std::int32_t dcCode, std::optional<std::int32_t> fixedCentre) {
        return fixedCentre.value_or(dcCode);
    }
};

}  // namespace tz4870
