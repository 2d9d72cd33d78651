#include "analysis/DataFileCodes.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "datafiles/DataFileError.h"
#include "datafiles/DataFileFormatError.h"
#include "datafiles/DataFileReader.h"
#include "datafiles/HdfRecordReader.h"
#include "datafiles/RecordWriter.h"

namespace tz4870 {

namespace {

constexpr std::size_t kBlock = 4096;
// One chunk of the record at a time.
constexpr std::int64_t kRecordBlock = 65536;

DataFileCodeCount ReadCodes(std::istream& in, const std::filesystem::path& path,
                            const std::function<void(std::int64_t)>& announced,
                            const std::function<void(std::span<const std::int32_t>)>& visit) {
    std::string line;
    ReadDataFileLine(in, line);
    if (!HasFormatMark(line)) throw DataFileFormatError(path);
    for (int skipped = 0; skipped < 3; ++skipped) ReadDataFileLine(in, line);
    DataFileCodeCount result;
    result.announced = ReadDataFileLine(in, line) ? std::max(0, LeadingInteger(line)) : 0;
    if (announced) announced(result.announced);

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

}  // namespace tz4870
