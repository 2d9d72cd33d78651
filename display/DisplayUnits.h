#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tz4870 {

// The units the DC value and the line plot's value axis are shown in. The
// numbers are the Options dialog's radio button identifiers, which is also
// how the window and its preferences name them.
enum class DisplayUnits : std::int32_t { Volts = 1008, Counts = 1009, Ppm = 1010 };

constexpr std::int32_t UnitsId(DisplayUnits units) {
    return static_cast<std::int32_t>(units);
}

// The units of a radio button identifier; anything else is not a unit.
std::optional<DisplayUnits> UnitsFromId(std::int32_t id);

// "Volts", "ADC Counts" or "PPM": the status line, the value axis and the page.
const char* UnitName(DisplayUnits units);

// The command line's spelling: volts, counts or ppm.
std::optional<DisplayUnits> UnitsFromOption(std::string_view text);
// The same spelling back, which also heads the value column of a CSV export.
const char* UnitOption(DisplayUnits units);

}  // namespace tz4870
