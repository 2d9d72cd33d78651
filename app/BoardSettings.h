#pragma once

#include <cstdint>
#include <optional>

namespace tz4870 {

// The settings of the window's controls that belong to one board rather than
// to the window (and are none of the preference keys): a further board's
// pane keeps its own, per serial number between runs.
struct BoardSettings {
    // The range the Ref. Voltage field takes.
    static constexpr double kLeastRefVoltage = 0.001;
    static constexpr double kMostRefVoltage = 10.5;

    // None: the part's default reference.
    std::optional<double> refVoltage;
    std::int32_t binWidth = 1;

    bool operator==(const BoardSettings&) const = default;
};

}  // namespace tz4870
