/*
 * Derives from a record's attributes the volts per code, a text log's header and the first
 * difference between two boards, and makes the UTC stamps records carry. The comparison goes by
 * part, bits, serial, reference and span, and leaves out the run's own figures.
 */
#include "datafiles/RecordInfo.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>

#include "platform/text/Utf8.h"

namespace tz4870 {

double RecordInfo::CodeSize() const {
    // With the default values this is 1.0 × 4.096 / 4096 = 0.001 V.
    return span * refVoltage / std::ldexp(1.0, bits);
}

DataFileHeader RecordInfo::AdcHeader() const {
    // Limited before narrowing: 3,000,000,000 announced points become 2,147,483,647 instead of
    // wrapping.
    const auto count = static_cast<std::int32_t>(
        std::min<std::int64_t>(announced, std::numeric_limits<std::int32_t>::max()));
    return DataFileHeader::ForLog(WideFromUtf8(part), bits, refVoltage, span, count);
}

std::string RecordInfo::DifferenceFrom(const RecordInfo& other) const {
    const auto text = [](double value) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%g", value);
        return std::string(buffer);
    };
    if (part != other.part) return "part " + part + " against " + other.part;
    if (bits != other.bits) return std::to_string(bits) + " bits against " + std::to_string(other.bits);
    // A serial missing on either side is no difference, as text headers carry none.
    if (!serial.empty() && !other.serial.empty() && serial != other.serial) {
        return "controller " + serial + " against " + other.serial;
    }
    // The text header keeps six digits of each figure.
    const auto near = [](double a, double b) { return std::fabs(a - b) <= 1e-5 * std::fabs(a); };
    // The tolerance scales with this record's value: against 4.096, 4.09603 matches and 4.0961
    // does not.
    if (!near(refVoltage, other.refVoltage)) {
        return "reference " + text(refVoltage) + " V against " + text(other.refVoltage) + " V";
    }
    if (!near(span, other.span)) return "span " + text(span) + " against " + text(other.span);
    return "";
}

std::string UtcNowIso8601() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[40];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    // strftime's length leaves out the terminator, so the milliseconds overwrite it.
    std::snprintf(text + length, sizeof text - length, ".%03dZ", static_cast<int>(millis));
    return text;
}

}  // namespace tz4870
