#include "analysis/DataFileCodes.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "datafiles/DataFileError.h"
#include "datafiles/DataFileFormatError.h"
#include "datafiles/DataFileReader.h"

namespace tz4870 {

namespace {

constexpr std::size_t kBlock = 4096;
// A code sits at the start of its line; the rest of an absurdly long line
// is skipped rather than held, as Load Data does.
constexpr std::size_t kLineKept = 4096;

// One line without its LF or CR LF; false at the end of the input.
bool ReadLine(std::istream& in, std::string& line) {
    line.clear();
    std::istreambuf_iterator<char> it(in), end;
    if (it == end) return false;
    for (; it != end; ++it) {
        const char c = *it;
        if (c == '\n') {
            ++it;
            break;
        }
        if (line.size() < kLineKept) line += c;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

}  // namespace

DataFileCodeCount ReadDataFileCodes(std::istream& in, const std::filesystem::path& path,
                                    const std::function<void(std::span<const std::int32_t>)>& visit) {
    std::string line;
    ReadLine(in, line);
    if (!HasFormatMark(line)) throw DataFileFormatError(path);
    for (int skipped = 0; skipped < 3; ++skipped) ReadLine(in, line);
    DataFileCodeCount result;
    result.announced = ReadLine(in, line) ? std::max(0, LeadingInteger(line)) : 0;

    std::vector<std::int32_t> block;
    block.reserve(kBlock);
    while (result.present < result.announced && ReadLine(in, line) && line != "END") {
        block.push_back(LeadingInteger(line));
        ++result.present;
        if (block.size() == kBlock) {
            visit(block);
            block.clear();
        }
    }
    if (!block.empty()) visit(block);
    return result;
}

DataFileCodeCount ReadDataFileCodes(const std::filesystem::path& path,
                                    const std::function<void(std::span<const std::int32_t>)>& visit) {
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) throw DataFileError::FromErrno("open", path, EISDIR);
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) throw DataFileError::FromErrno("open", path, errno);
    return ReadDataFileCodes(in, path, visit);
}

}  // namespace tz4870
