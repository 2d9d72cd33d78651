/*
 * Streams the codes of text files and HDF5 records to a visitor in bounded blocks, and tallies
 * what was found. The path decides which of two readers runs, one parsing lines and one copying
 * blocks from a record. Calls for several files run these readers in turn and add up their
 * tallies. Where a callback for the count is given, it is called once, before the first block.
 */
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

// The most codes a file holds, without reading them.
std::int64_t MostCodes(const std::filesystem::path& path) {
    if (IsHdfRecordPath(path)) return HdfRecordReader(path).Count();
    std::ifstream in = OpenDataFile(path);
    // A negative count in the header is taken as no codes.
    return std::max(0, ReadDataFileHead(in, path).announced);
}

DataFileCodeCount ReadCodes(std::istream& in, const std::filesystem::path& path,
                            const std::function<void(std::int64_t)>& announced,
                            const std::function<void(std::span<const std::int32_t>)>& visit) {
    // Must come first: it consumes the header, so the loop below starts at the first code line.
    const DataFileHead head = ReadDataFileHead(in, path);
    DataFileCodeCount result;
    result.announced = std::max(0, head.announced);
    result.limits = head.limits;
    if (announced) announced(result.announced);
    std::string line;

    std::vector<std::int32_t> block;
    block.reserve(kBlock);
    // The count is tested before a line is read, so nothing after the last announced line is
    // consumed.
    while (result.present < result.announced && ReadDataFileLine(in, line) && line != "END") {
        const CodeLine code = CodeLine::Read(line, head.limits);
        block.push_back(code.code);
        // Each flag adds 0 or 1; a flagged line still delivers its code, so positions in the
        // record are kept.
        result.notNumbers += !code.number;
        result.outOfRange += !code.inRange;
        ++result.present;
        if (block.size() == kBlock) {
            visit(block);
            // The storage is reused for the next block, so a visitor must copy whatever it wants
            // to keep after the call.
            block.clear();
        }
    }
    // The last, partly filled block: 10000 codes arrive as 4096, 4096 and 1808.
    if (!block.empty()) visit(block);
    return result;
}

DataFileCodeCount ReadRecordCodes(const HdfRecordReader& record,
                                  const std::function<void(std::int64_t)>& announced,
                                  const std::function<void(std::span<const std::int32_t>)>& visit) {
    DataFileCodeCount result;
    result.announced = record.Info().announced;
    // The loop and the callback go by the codes held, not by the announced count, which may
    // differ.
    result.present = record.Count();
    // The converter's codes, as a text header's line 2 gives them.
    if (record.Info().bits >= 12 && record.Info().bits <= 20) {
        // With a bit count outside 12 to 20 the limits keep their defaults, and the range count
        // below compares with those.
        const auto [lowest, highest] = ConverterCodeRange(record.Info().bits);
        result.limits = {lowest, highest};
    }
    if (announced) announced(result.present);
    std::vector<std::int32_t> block(kRecordBlock);
    for (std::int64_t first = 0; first < result.present;) {
        // The last block is shorter: 150000 codes are read as 65536, 65536 and 18928. Everything
        // below uses only the first n elements, since the rest still hold the previous block's
        // codes.
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(kRecordBlock, result.present - first));
        record.ReadCodes(first, std::span(block).first(n));
        // Counted apart, as in a text file, and read as written.
        result.outOfRange += static_cast<std::int32_t>(std::count_if(
            block.begin(), block.begin() + static_cast<std::ptrdiff_t>(n),
            [&](std::int32_t code) { return code < result.limits.lowest || code > result.limits.highest; }));
        visit(std::span<const std::int32_t>(block).first(n));
        first += static_cast<std::int64_t>(n);
    }
    return result;
}

}  // namespace

DataFileCodeCount ReadDataFileCodes(std::istream& in, const std::filesystem::path& path,
                                    const std::function<void(std::span<const std::int32_t>)>& visit) {
    // The null callback becomes an empty function, which ReadCodes tests before calling.
    return ReadCodes(in, path, nullptr, visit);
}

DataFileCodeCount ReadDataFileCodes(const std::filesystem::path& path,
                                    const std::function<void(std::span<const std::int32_t>)>& visit) {
    return ReadDataFileCodes(path, nullptr, visit);
}

DataFileCodeCount ReadDataFileCodes(const std::filesystem::path& path,
                                    const std::function<void(std::int64_t)>& announced,
                                    const std::function<void(std::span<const std::int32_t>)>& visit) {
    if (IsHdfRecordPath(path)) return ReadRecordCodes(HdfRecordReader(path), announced, visit);
    // A pipe or a device would never end: refused like every data file.
    std::ifstream in = OpenDataFile(path);
    return ReadCodes(in, path, announced, visit);
}

DataFileCodeCount ReadRecordSetCodes(const HdfRecordSet& set,
                                     const std::function<void(std::int64_t)>& announced,
                                     const std::function<void(std::span<const std::int32_t>)>& visit) {
    // The total is told here once, so each record below is read with a null callback; otherwise
    // the caller would hear a new count for each record.
    if (announced) announced(set.Count());
    DataFileCodeCount sum;
    for (const HdfRecordReader& record : set.Records()) {
        const DataFileCodeCount one = ReadRecordCodes(record, nullptr, visit);
        sum.announced += one.announced;
        sum.present += one.present;
        // Lines that are not numbers are not summed, because ReadRecordCodes never counts any.
        sum.outOfRange += one.outOfRange;
        // Limits are not merged: those of the last record stand, or the defaults when the set is
        // empty.
        sum.limits = one.limits;
    }
    return sum;
}

DataFileCodeCount ReadDataFileSetCodes(const std::vector<std::filesystem::path>& paths,
                                       const std::function<void(std::int64_t)>& announced,
                                       const std::function<void(std::span<const std::int32_t>)>& visit) {
    // A single file needs no board check, and its count is told as it is read, without opening it
    // twice.
    if (paths.size() == 1) return ReadDataFileCodes(paths.front(), announced, visit);
    // Runs before the counting and reading, so a mismatch is reported before the visitor has
    // received any code.
    CheckOneBoard(paths);
    // The counts first, so that a caller holding the codes makes room once:
    // a record's is in its attributes; a text file's announced count is the
    // most it holds.
    if (announced) {
        // This pass opens every file once more than the reading does, so it is skipped when nobody
        // asks for the count. The total is an upper bound, as a text file may end early.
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
        sum.outOfRange += one.outOfRange;
        sum.limits = one.limits;
    }
    return sum;
}

}  // namespace tz4870
