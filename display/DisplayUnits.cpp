/*
 * Turns radio button identifiers and option words into display units, and units back into option
 * words or labels. The lookups return an empty optional for input they do not know, while the
 * naming functions always return a string.
 */
#include "display/DisplayUnits.h"

namespace tz4870 {

std::optional<DisplayUnits> UnitsFromId(std::int32_t id) {
    // Compared with the listed units rather than cast, so 1011 yields nothing; a new unit has to
    // be added to this list too.
    for (DisplayUnits units : {DisplayUnits::Volts, DisplayUnits::Counts, DisplayUnits::Ppm})
        if (UnitsId(units) == id) return units;
    return std::nullopt;
}

const char* UnitName(DisplayUnits units) {
    switch (units) {
        case DisplayUnits::Volts:
            return "Volts";
        case DisplayUnits::Ppm:
            return "PPM";
        case DisplayUnits::Counts:
            break;
    }
    return "ADC Counts";
}

std::optional<DisplayUnits> UnitsFromOption(std::string_view text) {
    // Matching is exact, so "Volts" with a capital is not accepted.
    if (text == "volts") return DisplayUnits::Volts;
    if (text == "counts") return DisplayUnits::Counts;
    if (text == "ppm") return DisplayUnits::Ppm;
    return std::nullopt;
}

const char* UnitOption(DisplayUnits units) {
    switch (units) {
        case DisplayUnits::Counts:
            return "counts";
        case DisplayUnits::Ppm:
            return "ppm";
        case DisplayUnits::Volts:
            break;
    }
    return "volts";
}

}  // namespace tz4870
