#include "analysis/DataFileCodes.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "datafiles/DataFileError.h"
#include "datafiles/DataFileFormatError.h"
#include "datafiles/DataFileReader.h"
#include "datafiles/HdfRecordReader.h"
#include "datafiles/RecordSet.h"
#include "datafiles/RecordWriter.h"

namespace tz4870 {

namespace {

constexpr std::size_t kBlock = 4096;
// One chunk of the record at a time.
constexpr std::int64_t kRecordBlock = 65536;

// The header up to the count on line 5, which it gives.
std::int32_t ReadAnnouncedCount(std::istream& in, const std::filesystem::path& path) {
    std::string line;
    ReadDataFileLine(in, line);
    if (!HasFormatMark(line)) throw DataFileFormatError(path);
    for (int skipped = 0; skipped < 3; ++skipped) ReadDataFileLine(in, line);
    return ReadDataFileLine(in, line) ? std::max(0, LeadingInteger(line)) : 0;
}

// The most codes a file holds, without reading them.
std::int64_t MostCodes(const std::filesystem::path& path) {
    if (IsHdfRecordPath(path)) return HdfRecordReader(path).Count();
    std::ifstream in = OpenDataFile(path);
    return ReadAnnouncedCount(in, path);
}

DataFileCodeCount ReadCodes(std::istream& in, const std::filesystem::path& path,
                            const std::function<void(std::int64_t)>& announced,
                            const std::function<void(std::span<const std::int32_t>)>& visit) {
    DataFileCodeCount result;
    result.announced = ReadAnnouncedCount(in, path);
    if (announced) announced(result.announced);
    std::string line;

    std::vector<std::int32_t> block;
    block.reserve(kBlock);
    while (result.present < result.announced && ReadDataFileLine(in, line) && line != "END") {
        block.push_back(LeadingInteger(line));
        result.notNumbers += !StartsWithNumber(line);
        ++result.present;
        if (block.size() == kBlock) {
            visit(block);
            block.clear();
        }
    }
    if (!block.empty()) visit(block);
    return result;
}

DataFileCodeCount ReadRecordCodes(const std::filesystem::path& path,
                                  const std::function<void(std::int64_t)>& announced,
                                  const std::function<void(std::span<const std::int32_t>)>& visit) {
    const HdfRecordReader record(path);
    DataFileCodeCount result;
    result.announced = record.Info().announced;
    result.present = record.Count();
    if (announced) announced(result.present);
    std::vector<std::int32_t> block(kRecordBlock);
    for (std::int64_t first = 0; first < result.present;) {
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(kRecordBlock, result.present - first));
        record.ReadCodes(first, std::span(block).first(n));
        visit(std::span<const std::int32_t>(block).first(n));
        first += static_cast<std::int64_t>(n);
    }
    return result;
}

}  // namespace

DataFileCodeCount ReadDataFileCodes(std::istream& in, const std::filesystem::path& path,
                                    const std::function<void(std::span<const std::int32_t>)>& visit) {
    return ReadCodes(in, path, nullptr, visit);
}

DataFileCodeCount ReadDataFileCodes(const std::filesystem::path& path,
                                    const std::function<void(std::span<const std::int32_t>)>& visit) {
    return ReadDataFileCodes(path, nullptr, visit);
}

DataFileCodeCount ReadDataFileCodes(const std::filesystem::path& path,
                                    const std::function<void(std::int64_t)>& announced,
                                    const std::function<void(std::span<const std::int32_t>)>& visit) {
    if (IsHdfRecordPath(path)) return ReadRecordCodes(path, announced, visit);
    // A pipe or a device would never end: refused like every data file.
    std::ifstream in = OpenDataFile(path);
    return ReadCodes(in, path, announced, visit);
}

DataFileCodeCount ReadDataFileSetCodes(const std::vector<std::filesystem::path>& paths,
                                       const std::function<void(std::int64_t)>& announced,
                                       const std::function<void(std::span<const std::int32_t>)>& visit) {
    if (paths.size() == 1) return ReadDataFileCodes(paths.front(), announced, visit);
    CheckOneBoard(paths);
    // The counts first, so that a caller holding the codes makes room once:
    // a record's is in its attributes; a text file's announced count is the
    // most it holds.
    if (announced) {
        std::int64_t total = 0;
        for (const auto& path : paths) total += MostCodes(path);
        announced(total);
    }
    DataFileCodeCount sum;
    for (const auto& path : paths) {
        const DataFileCodeCount one = ReadDataFileCodes(path, nullptr, visit);
        sum.announced += one.announced;
        sum.present += one.present;
        sum.notNumbers += one.notNumbers;
    }
    return sum;
}

}  // namespace tz4870
