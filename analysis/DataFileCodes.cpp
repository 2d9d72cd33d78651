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
    const DataFileHead head = ReadDataFileHead(in, path);
    DataFileCodeCount result;
    result.announced = std::max(0, head.announced);
    result.limits = head.limits;
    if (announced) announced(result.announced);

    std::vector<std::int32_t> block;
    block.reserve(kBlock);
    while (result.present < result.announced && ReadDataFileLine(in, line) && line != "END") {
        const CodeLine code = CodeLine::Read(line, head.limits);
        block.push_back(code.code);
        result.notNumbers += !code.number;
        result.outOfRange += !code.inRange;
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
