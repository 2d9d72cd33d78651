#include "report/PrintTexts.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace tz4870 {

namespace {

// printf's "%g" (six significant digits, shorter of fixed and exponent form)
// without printf's dependence on the process locale.
std::string G(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return std::string(buffer, result.ptr);
}

std::string D(std::int32_t value) {
    return std::to_string(value);
}

}  // namespace

std::string FormatDcLine(DisplayUnits units, std::int32_t dcCode, double displayScale, double rmsNoise,
                         double refVoltage) {
    const std::string tail = ", RMS Noise: " + G(rmsNoise) + ", Reference Voltage: " + G(refVoltage);
    const double value = dcCode * displayScale;
    // In counts the value in parentheses would only repeat the code, so the
    // line leaves it out, as the status line does.
    if (units == DisplayUnits::Counts) return "  DC: " + D(dcCode) + tail;
    return "  DC: " + D(dcCode) + " (" + G(value) + " " + UnitName(units) + ")" + tail;
}

std::string FormatSamplesLine(std::int32_t samples, std::int32_t rmsSamples, bool showHistogram,
                              std::int32_t binWidth, std::int32_t centerBin) {
    std::string line = " # Samples: " + D(samples) + ", # RMS Samples: " + D(rmsSamples);
    if (showHistogram) line += ", Bin Width: " + D(binWidth) + ", Center Bin: " + D(centerBin);
    return line;
}

std::string FormatPrintDate(const std::tm& localTime) {
    char buffer[32];
    const std::size_t length = std::strftime(buffer, sizeof buffer, "%Y%m%d", &localTime);
    return std::string(buffer, length);
}

std::string TodayPrintDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (now == static_cast<std::time_t>(-1) || localtime_r(&now, &local) == nullptr) return {};
    return FormatPrintDate(local);
}

std::wstring PrintDocumentName(const std::wstring& partName, const std::string& date) {
    return partName + L"_" + std::wstring(date.begin(), date.end());
}

}  // namespace tz4870
