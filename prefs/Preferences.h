#pragma once

#include <cstdint>
#include <string>

#include "display/DisplayUnits.h"

namespace tz4870 {

// The remembered choices as one value. Each field is named after the
// member of the window or dialog that holds it while the program runs, so the
// window copies them across one to one. The defaults are not here: they come
// from the preference table (PreferenceTable::Defaults), the one place that
// knows them.
struct Preferences {
    // Radio-button identifiers, the form in which the Options and Data
    // Logging dialogs hold these two choices.
    static constexpr std::int32_t kUnitsVolts = UnitsId(DisplayUnits::Volts);
    static constexpr std::int32_t kUnitsAdcCounts = UnitsId(DisplayUnits::Counts);
    static constexpr std::int32_t kUnitsPpm = UnitsId(DisplayUnits::Ppm);
    static constexpr std::int32_t kPointsMode = 1012;
    static constexpr std::int32_t kTimeMode = 1014;

    std::int32_t unitsChoice = 0;  // unitsChoice of the Options dialog; the window's units
    std::int32_t sampleCount = 0;  // sampleCount of the Options dialog
    std::int32_t rmsSamples = 0;   // rmsSamples of the Options dialog
    std::int32_t backColor = 0;    // 24-bit colours: red in the low byte, blue in the third
    std::int32_t axesColor = 0;
    std::int32_t plotColor = 0;
    std::int32_t printColor = 0;
    std::int32_t pointCount = 0;    // pointCount of the Data Logging dialog
    std::int32_t durationMode = 0;  // durationMode of the Data Logging dialog
    std::int32_t samplePeriod = 0;  // samplePeriod of the Data Logging dialog, milliseconds
    bool pointsMode = false;
    bool fullscale = false;
    bool printLandscape = false;
    bool showLinePlot = false;
    bool showHistogram = false;
    std::wstring logPath;  // logPath of the Data Logging dialog
    std::wstring dataPath;
    std::int32_t readAhead = 0;  // readAhead of the Options dialog: sample commands kept on their way

    bool operator==(const Preferences&) const = default;
};

}  // namespace tz4870
