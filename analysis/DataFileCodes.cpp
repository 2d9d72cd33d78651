#include "analysis/DataFileCodes.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "datafiles/DataFileError.h"
#include "datafiles/DataFileFormatError.h"
#include "datafiles/DataFileReader.h"

namespace tz4870 {

namespace {

constexpr std::size_t kBlock = 4096;

DataFileCodeCount ReadCodes(std::istream& in, const std::filesystem::path& path,
                            const std::function<void(std::int32_t)>& announced,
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

}  // namespace

DataFileCodeCount ReadDataFileCodes(std::istream& in, const std::filesystem::path& path,
                                    const std::function<void(std::span<const std::int32_t>)>& visit) {
    return ReadCodes(in, path, nullptr, visit);
}

DataFileCodeCount ReadDataFileCodes(const std::filesystem::path& path,
                                    const std::function<void(std::span<const std::int32_t>)>& visit) {
    // A pipe or a device would never end: refused like every data file.
    std::ifstream in = OpenDataFile(path);
    return ReadCodes(in, path, nullptr, visit);
}

DataFileCodeCount ReadDataFileCodes(const std::filesystem::path& path,
                                    const std::function<void(std::int32_t)>& announced,
                                    const std::function<void(std::span<const std::int32_t>)>& visit) {
    std::ifstream in = OpenDataFile(path);
    return ReadCodes(in, path, announced, visit);
}

}  // namespace tz4870
