#include "app/StatusLine.h"

#include <cmath>
#include <cstdio>

namespace tz4870 {

std::wstring StatusLine(DisplayUnits units, std::int32_t dcCode, double displayScale, double rmsNoise) {
    char text[128];
    if (units == DisplayUnits::Counts)
        std::snprintf(text, sizeof text, "DC: %d, RMS Noise %g", static_cast<int>(dcCode), rmsNoise);
    else
        std::snprintf(text, sizeof text, "DC: %d (%g %s), RMS Noise %g", static_cast<int>(dcCode),
                      dcCode * displayScale, UnitName(units), rmsNoise);
    const std::string narrow(text);
    return std::wstring(narrow.begin(), narrow.end());
}

}  // namespace tz4870
