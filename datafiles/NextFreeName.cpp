/*
 * Splits a path into folder, stem, trailing number and extension, then counts upwards from that
 * number until a candidate is unoccupied. For run_07.adc, with run_7.adc already taken, the result
 * is run_8.adc.
 */
#include "datafiles/NextFreeName.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace tz4870 {

namespace {

constexpr std::int64_t kLastNumber = 9999;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool SomethingAt(const std::filesystem::path& candidate) {
    std::error_code error;
    // Looks at a link itself rather than its target, so a dangling link still counts as occupying
    // the name.
    const auto status = std::filesystem::symlink_status(candidate, error);
    return !error && status.type() != std::filesystem::file_type::not_found;
}

}  // namespace

std::filesystem::path NextFreeName(const std::filesystem::path& path, const PathExists& exists) {
    const std::string& whole = path.native();
    const std::size_t slash = whole.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::string folder = whole.substr(0, nameStart);
    std::string name = whole.substr(nameStart);
    std::string extension;
    const std::size_t dot = name.rfind('.');
    // In the name .. the last dot is at index 1, which passes the dot > 0 test, so that name needs
    // its own exclusion.
    if (dot != std::string::npos && dot > 0 && name != "..") {
        extension = name.substr(dot);
        name.erase(dot);
    }

    if (name.size() < 2) return path;
    std::size_t digitsStart = name.size();
    while (digitsStart > 0 && IsDigit(name[digitsStart - 1])) --digitsStart;
    if (digitsStart == 0) return path;

    std::int64_t start = 0;
    for (std::size_t i = digitsStart; i < name.size(); ++i) {
        // Held at INT32_MAX on each step, so a long run of digits cannot overflow 64 bits and
        // still ends up above kLastNumber.
        start = std::min<std::int64_t>(start * 10 + (name[i] - '0'), INT32_MAX);
    }
    if (start > kLastNumber) return path;

    const std::string prefix = folder + name.substr(0, digitsStart);
    const auto candidate = [&](std::int64_t number) {
        return std::filesystem::path(prefix + std::to_string(number) + extension);
    };
    for (std::int64_t number = start; number <= kLastNumber; ++number) {
        const auto next = candidate(number);
        if (!(exists ? exists(next) : SomethingAt(next))) return next;
    }
    return candidate(kLastNumber);
}

}  // namespace tz4870
