/*
 * Loads one input with the plain reader, checks the result against the rules of the window, then
 * demands the same result from the skimming reader. The plain result is the reference, so it is
 * checked first; an input it refuses ends the check without a fault.
 */
#include "tests/datafiles/fuzz/DataFileReaderFuzz.h"

#include <algorithm>
#include <sstream>

#include "datafiles/DataFileFormatError.h"
#include "datafiles/DataFileReader.h"
#include "datafiles/DataFileSkim.h"

namespace tz4870 {

std::string DataFileReaderFault(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    LoadedCodes loaded;
    try {
        // The text comes from the stream; the name opens no file.
        loaded = LoadDataFile(in, "fuzz.adc", 100);
    } catch (const DataFileFormatError&) {
        return {};
    }

    const LoadedCounts& counts = loaded.counts;
    // The announced count may be negative, and then nothing may have been read.
    if (counts.read < 0 || counts.read > std::max(0, counts.announced))
        return "more codes read than announced";
    // For example, 40 codes read leave the window at 100, 250 make it 250, and 40000 stop at
    // 30000.
    const std::int32_t capacity = std::min(30000, std::max(100, counts.read));
    if (loaded.capacity != capacity) return "capacity is not min(30000, max(old, codes read))";
    // A window may be partly filled: 40 codes read stay 40 in a capacity of 100.
    if (static_cast<std::int32_t>(loaded.codes.size()) != std::min(capacity, counts.read))
        return "the codes are not the last codes read that the window holds";
    if (counts.notNumbers < 0 || counts.notNumbers > static_cast<std::int32_t>(loaded.codes.size()))
        return "more lines not a number than codes kept";
    // The skimming reader (Load Data of a path) gives the forward result,
    // whatever the blocks it scans.
    for (const std::size_t block : {std::size_t{1}, std::size_t{7}, std::size_t{1} << 20}) {
        // The first stream is used up, so each block size gets a fresh one. Blocks of one byte put
        // a boundary inside every longer line.
        std::istringstream again(std::string(reinterpret_cast<const char*>(data), size));
        // Outside the try: what the plain reader accepted must not be refused here, as the
        // exception would leave the function.
        const LoadedCodes skimmed = LoadDataFileSkimming(again, "fuzz.adc", 100, block);
        if (skimmed.counts.announced != counts.announced || skimmed.counts.read != counts.read ||
            skimmed.counts.notNumbers != counts.notNumbers) {
            return "the skimming reader counts differently";
        }
        if (skimmed.capacity != loaded.capacity || skimmed.codes != loaded.codes) {
            return "the skimming reader fills the window differently";
        }
    }
    return {};
}

}  // namespace tz4870
