/*
 * Feeds the input to the forward reader and, if that accepts it, three more times to the skimming
 * reader, each time into a new window prepared the same way. The first broken rule ends the check
 * with its text. A rejected input only has to leave its window untouched and never reaches the
 * skimming reader.
 */
#include "tests/datafiles/fuzz/DataFileReaderFuzz.h"

#include <cmath>
#include <sstream>

#include "acquisition/SampleWindow.h"
#include "datafiles/DataFileFormatError.h"
#include "datafiles/DataFileReader.h"
#include "datafiles/DataFileSkim.h"

namespace tz4870 {

std::string DataFileReaderFault(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    SampleWindow window;
    window.SetCapacity(100);
    // A marker that must survive a rejected file.
    window.AddSample(42);

    LoadedCounts counts;
    // Only a format error counts as a rejection; any other exception leaves this function.
    try {
        counts = LoadDataFile(in, "fuzz.adc", window);
    } catch (const DataFileFormatError&) {
        if (window.CopySamples() != std::vector<double>{42}) return "a rejected file changed the window";
        return {};
    }

    // A negative announced count is taken as zero, so nothing may have been read then.
    if (counts.read < 0 || counts.read > std::max(0, counts.announced))
        return "more codes read than announced";
    // 50 codes keep the capacity at 100, 500 raise it to 500, and 40000 stop at 30000 with as many
    // samples held.
    const std::int32_t capacity = std::min(30000, std::max(100, counts.read));
    if (window.Capacity() != capacity) return "capacity is not min(30000, max(old, codes read))";
    if (window.Count() != std::min(capacity, counts.read)) return "window does not hold the codes read";
    for (double sample : window.CopySamples()) {
        // The bound is 2^31, so the lowest 32-bit code passes. NaN differs from itself and fails
        // the first comparison, infinity the second.
        if (sample != std::trunc(sample) || std::fabs(sample) > 2147483648.0) return "a sample is not a code";
    }
    if (!std::isfinite(window.Mean()) || !std::isfinite(window.RmsNoise()) || window.RmsNoise() < 0) {
        return "statistics are not finite";
    }
    // The skimming reader (Load Data of a path) gives the forward result,
    // whatever the blocks it scans.
    for (const std::size_t block : {std::size_t{1}, std::size_t{7}, std::size_t{1} << 20}) {
        // Blocks of 1 byte put a boundary between all neighbouring bytes, 7 cuts lines at shifting
        // places, and 1 MiB takes a small input whole.
        std::istringstream again(std::string(reinterpret_cast<const char*>(data), size));
        SampleWindow skimmed;
        skimmed.SetCapacity(100);
        skimmed.AddSample(42);
        const LoadedCounts skimCounts = LoadDataFileSkimming(again, "fuzz.adc", skimmed, block);
        if (skimCounts.announced != counts.announced || skimCounts.read != counts.read) {
            return "the skimming reader counts differently";
        }
        if (skimmed.Capacity() != window.Capacity() || skimmed.CopySamples() != window.CopySamples()) {
            return "the skimming reader fills the window differently";
        }
    }
    return {};
}

}  // namespace tz4870
