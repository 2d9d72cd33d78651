#include "app/StatusLine.h"

#include <cmath>
#include <cstdio>

namespace tz4870 {

int DcCode(double mean) {
    return static_cast<int>(std::trunc(mean >= 0 ? mean + 0.5 : mean - 0.5));
}

std::wstring StatusLine(int units, int dcCode, double displayScale, double rmsNoise) {
    char text[128];
    if (units == 1009)
        std::snprintf(text, sizeof text, "DC: %d, RMS Noise %g", dcCode, rmsNoise);
    else if (units == 1008)
        std::snprintf(text, sizeof text, "DC: %d (%g Volts), RMS Noise %g", dcCode, dcCode * displayScale,
                      rmsNoise);
    else
        std::snprintf(text, sizeof text, "DC: %d (%g PPM), RMS Noise %g", dcCode, dcCode * displayScale,
                      rmsNoise);
    const std::string narrow(text);
    return std::wstring(narrow.begin(), narrow.end());
}

}  // namespace tz4870
