#include "datafiles/DataFileReader.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <string>

#include "datafiles/DataFileError.h"
#include "datafiles/DataFileFormatError.h"

namespace tz4870 {

namespace {

constexpr std::int32_t kMostSamples = 30000;
constexpr std::size_t kLineKept = 4096;

}  // namespace

bool ReadDataFileLine(std::istream& in, std::string& line) {
    line.clear();
    if (!in.good()) return false;
    std::istreambuf_iterator<char> it(in), end;
    if (it == end) {
        in.setstate(std::ios::eofbit);
        return false;
    }
    for (; it != end; ++it) {
        const char c = *it;
        if (c == '\n') {
            ++it;
            break;
        }
        if (line.size() < kLineKept) line += c;
    }
    if (it == end) in.setstate(std::ios::eofbit);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

std::int32_t LeadingInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = std::min<std::int64_t>(value * 10 + (text[i] - '0'), std::int64_t{1} << 32);
    }
    if (negative) value = -value;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

bool HasFormatMark(std::string_view firstLine) {
    int field = 0;
    std::size_t i = 0;
    while (i < firstLine.size()) {
        while (i < firstLine.size() && firstLine[i] == ',') ++i;
        if (i == firstLine.size()) break;
        const std::size_t start = i;
        while (i < firstLine.size() && firstLine[i] != ',') ++i;
        if (++field == 2) return firstLine.substr(start, i - start) == "101";
    }
    return false;
}

std::int32_t LoadDataFile(std::istream& in, const std::filesystem::path& path, SampleWindow& window) {
    std::string line;
    ReadDataFileLine(in, line);
    if (!HasFormatMark(line)) throw DataFileFormatError(path);
    for (int skipped = 0; skipped < 3; ++skipped) ReadDataFileLine(in, line);
    const std::int32_t count = ReadDataFileLine(in, line) ? LeadingInteger(line) : 0;

    window.SetCapacity(std::min(kMostSamples, std::max(window.Capacity(), count)));
    std::int32_t added = 0;
    for (; added < count && ReadDataFileLine(in, line); ++added) window.AddSample(LeadingInteger(line));
    // Past the end of the file every remaining line reads as 0. Only the last
    // `capacity` of them can still be in the window, and the statistics
    // depend on nothing else, so adding just those gives the same result as
    // adding all (a count near 2^31 would otherwise take minutes).
    const std::int64_t zeros = std::min<std::int64_t>(count - added, window.Capacity());
    for (std::int64_t i = 0; i < zeros; ++i) window.AddSample(0);
    return count;
}

std::ifstream OpenDataFile(const std::filesystem::path& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (std::filesystem::is_directory(status)) throw DataFileError::FromErrno("open", path, EISDIR);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        throw DataFileError("Cannot open \"" + path.string() + "\": not a regular file", path);
    }
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) throw DataFileError::FromErrno("open", path, errno);
    return in;
}

std::int32_t LoadDataFile(const std::filesystem::path& path, SampleWindow& window) {
    std::ifstream in = OpenDataFile(path);
    return LoadDataFile(in, path, window);
}

}  // namespace tz4870
