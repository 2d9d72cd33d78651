/*
 * Reads what a file says of its board, without its codes, and uses that to refuse a set of files
 * from different boards. Both file kinds end up as a RecordInfo, so one comparison serves mixed
 * sets too.
 */
#include "datafiles/RecordSet.h"

#include <fstream>
#include <string>

#include "datafiles/DataFileError.h"
#include "datafiles/DataFileFormatError.h"
#include "datafiles/DataFileHints.h"
#include "datafiles/DataFileReader.h"
#include "datafiles/HdfRecordReader.h"
#include "datafiles/RecordWriter.h"
#include "platform/text/Utf8.h"

namespace tz4870 {

RecordInfo ReadRecordInfo(const std::filesystem::path& path) {
    if (IsHdfRecordPath(path)) return HdfRecordReader(path).Info();
    std::ifstream in = OpenDataFile(path);
    std::string first;
    std::string second;
    ReadDataFileLine(in, first);
    // The mark is checked before the second line is read, so a foreign file is refused on its
    // first line.
    if (!HasFormatMark(first)) throw DataFileFormatError(path);
    ReadDataFileLine(in, second);
    const DataFileHints hints = DataFileHints::FromHeader(first, second);
    RecordInfo info;
    info.part = Utf8FromWide(hints.partName);
    // A figure the header lacks keeps RecordInfo's default, such as 12 bits.
    info.bits = hints.bits.value_or(info.bits);
    info.refVoltage = hints.refVoltage.value_or(info.refVoltage);
    info.span = hints.spanFactor.value_or(info.span);
    return info;
}

void CheckOneBoard(const std::vector<std::filesystem::path>& paths) {
    if (paths.size() < 2) return;
    const RecordInfo first = ReadRecordInfo(paths.front());
    // Each file is compared with the first, not with its neighbour, so small tolerated differences
    // cannot add up along the set.
    for (std::size_t i = 1; i < paths.size(); ++i) {
        const std::string difference = first.DifferenceFrom(ReadRecordInfo(paths[i]));
        if (!difference.empty()) {
            throw DataFileError("'" + paths[i].string() + "' is not of the board of '" +
                                    paths.front().string() + "': " + difference,
                                paths[i]);
        }
    }
}

}  // namespace tz4870
