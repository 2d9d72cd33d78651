/*
 * Reads a data file's header and code lines and works out which codes a display window ends up
 * with. The stream has to be consumed in order: ReadDataFileHead takes five lines and leaves it at
 * the first code, where LoadCodeLines goes on. Loading by path checks and opens the file, then
 * hands it to the skimming reader, while the stream overload reads forward through every announced
 * line.
 */
#include "datafiles/DataFileReader.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

#include "datafiles/DataFileError.h"
#include "datafiles/DataFileFormatError.h"
#include "datafiles/DataFileSkim.h"

namespace tz4870 {

namespace {

// Both the size of the ring in LoadCodeLines and the ceiling of LoadedCapacity. As they are one
// constant, the ring always holds every code the window can take.
constexpr std::int32_t kMostSamples = 30000;
constexpr std::size_t kLineKept = 4096;

}  // namespace

bool ReadDataFileLine(std::istream& in, std::string& line) {
    line.clear();
    if (!in.good()) return false;
    std::istreambuf_iterator<char> it(in), end;
    if (it == end) {
        // The buffer iterator does not touch the stream's state, so the end is recorded by hand
        // for the next call's good() test. A last line without LF is still returned as a line, and
        // "a\n" gives one line, not two.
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
        // Capping at 2^32 at each digit keeps the next multiplication by ten well within 64 bits.
        // The cap lies beyond both 32-bit ends, so "-99999999999" still clamps to -2147483648.
        value = std::min<std::int64_t>(value * 10 + (text[i] - '0'), std::int64_t{1} << 32);
    }
    if (negative) value = -value;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

std::string NotNumbersMessage(std::int32_t notNumbers) {
    if (notNumbers <= 0) return {};
    return std::to_string(notNumbers) + (notNumbers == 1 ? " line" : " lines") + " not a number, read as 0";
}

bool HasFormatMark(std::string_view firstLine) {
    int field = 0;
    std::size_t i = 0;
    while (i < firstLine.size()) {
        while (i < firstLine.size() && firstLine[i] == ',') ++i;
        if (i == firstLine.size()) break;
        const std::size_t start = i;
        while (i < firstLine.size() && firstLine[i] != ',') ++i;
        // The second field alone decides: "A,,101" passes, but "A,B,101" does not, so a comma
        // inside the part name hides the mark.
        if (++field == 2) return firstLine.substr(start, i - start) == "101";
    }
    return false;
}

std::int32_t LoadedCapacity(std::int32_t capacity, std::int32_t read) {
    // A window of 1000 stays at 1000 for 200 codes, grows to 5000 for 5000 codes and stops at
    // 30000 for 45000.
    return std::min(kMostSamples, std::max(capacity, read));
}

DataFileHead ReadDataFileHead(std::istream& in, const std::filesystem::path& path) {
    std::string line;
    ReadDataFileLine(in, line);
    if (!HasFormatMark(line)) throw DataFileFormatError(path);
    DataFileHead head;
    if (ReadDataFileLine(in, line)) head.limits = CodeLimits::FromHeader(line);
    for (int skipped = 0; skipped < 2; ++skipped) ReadDataFileLine(in, line);
    head.announced = ReadDataFileLine(in, line) ? LeadingInteger(line) : 0;
    return head;
}

LoadedCodes LoadDataFile(std::istream& in, const std::filesystem::path& path, std::int32_t capacity) {
    const DataFileHead head = ReadDataFileHead(in, path);
    return LoadCodeLines(in, head, capacity);
}

LoadedCodes LoadCodeLines(std::istream& in, const DataFileHead& head, std::int32_t capacity) {
    std::string line;
    LoadedCodes loaded;
    LoadedCounts& counts = loaded.counts;
    counts.announced = head.announced;
    counts.limits = head.limits;

    // Only the last 30000 codes can reach the window, whatever the file's
    // length, so no more are held while the capacity is not yet known.
    std::vector<CodeLine> last;
    // The count is tested before reading, so the line after the last announced code stays in the
    // stream. A zero or negative count reads nothing.
    for (; counts.read < counts.announced && ReadDataFileLine(in, line) && line != "END"; ++counts.read) {
        const CodeLine code = CodeLine::Read(line, head.limits);
        if (last.size() < static_cast<std::size_t>(kMostSamples)) {
            last.push_back(code);
        } else {
            // Code n lives in slot n % 30000, so code 30000 replaces code 0, the oldest.
            last[static_cast<std::size_t>(counts.read % kMostSamples)] = code;
        }
    }
    loaded.capacity = LoadedCapacity(capacity, counts.read);
    const std::int32_t kept = std::min(counts.read, loaded.capacity);
    loaded.codes.reserve(static_cast<std::size_t>(kept));
    // Starts at the oldest code kept: of 45000 read, codes 15000 to 44999 are taken, from slot
    // 15000 round to slot 14999. Bad lines are counted here rather than while reading, so those
    // overwritten in the ring do not count.
    for (std::int32_t i = counts.read - kept; i < counts.read; ++i) {
        const CodeLine& code = last[static_cast<std::size_t>(i % kMostSamples)];
        loaded.codes.push_back(code.code);
        counts.notNumbers += !code.number;
        counts.outOfRange += !code.inRange;
    }
    return loaded;
}

std::ifstream OpenDataFile(const std::filesystem::path& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    // Tested first because on some systems a directory opens without error and fails only when
    // read. A missing path passes both tests and gets its reason from the open below.
    if (std::filesystem::is_directory(status)) throw DataFileError::FromErrno("open", path, EISDIR);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        throw DataFileError("Cannot open \"" + path.string() + "\": not a regular file", path);
    }
    // Cleared so that an error left by an earlier call is not reported as the reason.
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) throw DataFileError::FromErrno("open", path, errno);
    return in;
}

LoadedCodes LoadDataFile(const std::filesystem::path& path, std::int32_t capacity) {
    std::ifstream in = OpenDataFile(path);
    return LoadDataFileSkimming(in, path, capacity);
}

}  // namespace tz4870
