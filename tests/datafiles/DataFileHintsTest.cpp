/*
 * Checks what can be learned about a device from the first two lines of a data file. One test
 * passes the two lines in directly and covers the ranges of each hint; the other reads whole files
 * and covers line ends and files that are short or absent. A hint that cannot be used is left
 * empty without an error, and mostly without harm to the others.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "datafiles/DataFileHints.h"
#include "tests/datafiles/TempFolder.h"

namespace tz4870 {

namespace {

// One header and the hints expected from it. An empty optional means that the hint must be absent,
// which is not the same as zero.
struct HintsCase {
    const char* name;
    std::string firstLine;
    std::string secondLine;
    std::wstring partName;
    std::optional<std::int32_t> bits;
    std::optional<double> refVoltage;
    std::optional<double> spanFactor;
};

TEST(DataFileHints, TakeEachHintOnlyWhenTheHeaderCarriesItInRange) {
    // The span is codes times code size divided by the reference, rounded: 65536 * 0.000190735 /
    // 2.5 is about 5.00001 and gives 5. With a code size of 0.0001, 4096 codes give 0.1, which
    // rounds to 0 and is refused; 0.017 gives 17, above the limit of 16. The bits come from the
    // codes alone, so 5000 codes give no bits but still a span of 1.
    const HintsCase cases[] = {
        {"saved file, 12 bits", "TZ48010C-2,101", "ADC,4096,4.096,0.001,0.0", L"TZ48010C-2", 12, 4.096, 1},
        {"logged file: the span rounds back to a whole number", "TZ48016C-6,101",
         "ADC,65536,2.5,0.000190735,0.0", L"TZ48016C-6", 16, 2.5, 5},
        {"20 bits, the most", "TZ48078C-1,101", "ADC,1048576,5,9.53674e-06,0.0", L"TZ48078C-1", 20, 5, 2},
        {"comma runs and leading commas", ",,TZ48014C-1,,101,,x", ",ADC,,16384,4.096,0.00025,0.0",
         L"TZ48014C-1", 14, 4.096, 1},
        {"part name as UTF-8",
         "B\xC3\xA4nk \xE2\x84\x96"
         "7,101",
         "ADC,4096,4.096,0.001,0.0", L"B\u00E4nk \u21167", 12, 4.096, 1},
        {"no format mark, no part name", "TZ48010C-2,102", "ADC,4096,4.096,0.001,0.0", L"", 12, 4.096, 1},
        {"part name alone", "TZ48010C-2", "ADC,4096,4.096,0.001,0.0", L"", 12, 4.096, 1},
        {"codes not a power of two: no bits, the span still", "P,101", "ADC,5000,4.096,0.001,0.0", L"P",
         std::nullopt, 4.096, 1},
        {"fewer codes than 12 bits", "P,101", "ADC,2048,4.096,0.002,0.0", L"P", std::nullopt, 4.096, 1},
        {"more codes than 20 bits", "P,101", "ADC,2097152,4.096,0.000001953125,0.0", L"P", std::nullopt,
         4.096, 1},
        {"codes with a plus sign", "P,101", "ADC,+4096,4.096,0.001,0.0", L"P", std::nullopt, 4.096,
         std::nullopt},
        {"zero codes", "P,101", "ADC,0,4.096,0.001,0.0", L"P", std::nullopt, 4.096, std::nullopt},
        {"negative codes", "P,101", "ADC,-4096,4.096,0.001,0.0", L"P", std::nullopt, 4.096, std::nullopt},
        {"reference above 10.5: no reference, the span still", "P,101", "ADC,4096,11,0.00537109,0.0", L"P",
         12, std::nullopt, 2},
        {"reference zero", "P,101", "ADC,4096,0,0.001,0.0", L"P", 12, std::nullopt, std::nullopt},
        {"reference not finite", "P,101", "ADC,4096,inf,0.001,0.0", L"P", 12, std::nullopt, std::nullopt},
        {"code size zero", "P,101", "ADC,4096,4.096,0,0.0", L"P", 12, 4.096, std::nullopt},
        {"code size not a number", "P,101", "ADC,4096,4.096,1mV,0.0", L"P", 12, 4.096, std::nullopt},
        {"span rounds to zero", "P,101", "ADC,4096,4.096,0.0001,0.0", L"P", 12, 4.096, std::nullopt},
        {"span beyond 16", "P,101", "ADC,4096,4.096,0.017,0.0", L"P", 12, 4.096, std::nullopt},
        {"span of 16, the widest", "P,101", "ADC,4096,4.096,0.016,0.0", L"P", 12, 4.096, 16},
        {"second line too short", "P,101", "ADC,4096,4.096", L"P", std::nullopt, std::nullopt, std::nullopt},
        {"second line not ADC", "P,101", "adc,4096,4.096,0.001,0.0", L"P", std::nullopt, std::nullopt,
         std::nullopt},
    };
    for (const HintsCase& c : cases) {
        SCOPED_TRACE(c.name);
        const DataFileHints hints = DataFileHints::FromHeader(c.firstLine, c.secondLine);
        EXPECT_EQ(hints.partName, c.partName);
        EXPECT_EQ(hints.bits, c.bits);
        EXPECT_EQ(hints.refVoltage, c.refVoltage);
        // Exact comparison works for the span because it has been rounded to a whole number.
        EXPECT_EQ(hints.spanFactor, c.spanFactor);
    }
}

TEST(DataFileHints, ReadTheFirstTwoLinesOfAFile) {
    TempFolder folder;
    const struct {
        const char* name;
        std::string bytes;
        std::wstring partName;
        std::optional<std::int32_t> bits;
    } cases[] = {
        {"CR LF line ends", "TZ48016C-6,101\r\nADC,65536,2.5,0.000190735,0.0\r\nChanID\r\n", L"TZ48016C-6",
         16},
        {"LF line ends", "TZ48016C-6,101\nADC,65536,2.5,0.000190735,0.0\n", L"TZ48016C-6", 16},
        {"the second line unended", "TZ48016C-6,101\r\nADC,65536,2.5,0.000190735,0.0", L"TZ48016C-6", 16},
        {"one line only: nothing", "TZ48016C-6,101\r\n", L"", std::nullopt},
        {"empty file", "", L"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same file, so it must be written before it is read.
        TempFolder::Write(folder / "hints.adc", c.bytes);
        const DataFileHints hints = DataFileHints::Read(folder / "hints.adc");
        EXPECT_EQ(hints.partName, c.partName);
        EXPECT_EQ(hints.bits, c.bits);
    }
    const DataFileHints missing = DataFileHints::Read(folder / "missing.adc");
    EXPECT_EQ(missing.partName, L"");
    // The optionals are tested for presence, so even a hint holding zero would fail here.
    EXPECT_FALSE(missing.bits || missing.refVoltage || missing.spanFactor);
}

}  // namespace

}  // namespace tz4870
