/*
 * Writes the pieces from which JSON text is put together: quoted strings, numbers and time stamps.
 * JsonString walks the bytes and asks Utf8Length about those outside ASCII, so its result is valid
 * UTF-8 whatever bytes come in. The functions share no state and return plain strings; only
 * JsonString adds quotes, so a time from UtcTime still needs them.
 */
#include "mqtt/JsonText.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace tz4870 {

namespace {

// The length of the well-formed UTF-8 sequence at `at`, or 0.
std::size_t Utf8Length(const std::string& text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(at);
    // Bytes 0x80 to 0xc1 cannot begin a character and give 0. Those above 0xf4 come out as 3 here
    // and are turned away on the next line.
    std::size_t length = first >= 0xf0 && first <= 0xf4 ? 4 : first >= 0xe0 ? 3 : first >= 0xc2 ? 2 : 0;
    if (length == 0 || first > 0xf4 || at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((byte(at + i) & 0xc0) != 0x80) return 0;
    // The second byte rules out what the bit patterns alone let through: forms longer than needed
    // (after e0 and f0), surrogates (after ed) and code points above U+10FFFF (after f4).
    const unsigned char second = byte(at + 1);
    if ((first == 0xe0 && second < 0xa0) || (first == 0xed && second >= 0xa0) ||
        (first == 0xf0 && second < 0x90) || (first == 0xf4 && second >= 0x90))
        return 0;
    return length;
}

}  // namespace

std::string JsonString(const std::string& text) {
    std::string quoted = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7f) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            quoted += escape;
        } else if (c < 0x80) {
            quoted += static_cast<char>(c);
        } else if (const std::size_t length = Utf8Length(text, i)) {
            quoted.append(text, i, length);
            // The loop adds the last step itself.
            i += length - 1;
        } else {
            // Replaces one byte only and goes on with the next, so a character cut off after e2 82
            // yields two replacements.
            quoted += "\\ufffd";
        }
    }
    return quoted + "\"";
}

std::string JsonNumber(double value) {
    if (!std::isfinite(value)) return "null";
    char text[32];
    // Seventeen digits are enough for any double. For 0.1 they give 0.10000000000000001, but the
    // loop already finds "0.1" with one digit.
    std::snprintf(text, sizeof text, "%.17g", value);
    // The shortest form that reads back the same is kinder to a dashboard.
    for (int digits = 1; digits < 17; ++digits) {
        char shorter[32];
        std::snprintf(shorter, sizeof shorter, "%.*g", digits, value);
        if (std::strtod(shorter, nullptr) == value) return shorter;
    }
    return text;
}

std::string UtcTime(std::int64_t unixNs) {
    // Rounds down to the second; the milliseconds come separately from the same value.
    // 1'500'000'000 gives second 1 and 1500 % 1000 = 500, so 00:00:01.500.
    const std::time_t seconds = static_cast<std::time_t>(unixNs / 1'000'000'000);
    std::tm utc{};
    // Fills the local `utc`, where gmtime would use a buffer shared by all threads.
    gmtime_r(&seconds, &utc);
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<int>(unixNs / 1'000'000 % 1000));
    return text;
}

// Wall-clock time, which can jump when the clock is set, so differences between two calls are no
// reliable durations.
std::int64_t NowUtcNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace tz4870
