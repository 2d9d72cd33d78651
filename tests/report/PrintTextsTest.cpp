/*
 * Pins the exact wording and number format of the summary lines, the date and the document name.
 * The formatters take plain values, so no sample window, plot or printer is involved.
 */
#include <gtest/gtest.h>

#include <string>

#include "report/PrintTexts.h"

namespace tz4870 {

namespace {

TEST(PrintTexts, FirstSummaryLineFollowsTheUnits) {
    // Scaled values show six significant digits without trailing zeros and switch to an exponent
    // when very large or small: 1e6 / 4096 x 2048 prints as 500000, -3 x 1e6 as -3e+06.
    const struct {
        DisplayUnits units;
        std::int32_t dc;
        double scale;
        double rms;
        double ref;
        const char* line;
    } cases[] = {
        {DisplayUnits::Volts, 2048, 4.096 / 4096, 0.43, 4.096,
         "  DC: 2048 (2.048 Volts), RMS Noise: 0.43, Reference Voltage: 4.096"},
        {DisplayUnits::Ppm, 2048, 1e6 / 4096, 1.5, 4.096,
         "  DC: 2048 (500000 PPM), RMS Noise: 1.5, Reference Voltage: 4.096"},
        {DisplayUnits::Counts, 2048, 1.0, 1.5, 4.096, "  DC: 2048, RMS Noise: 1.5, Reference Voltage: 4.096"},
        {DisplayUnits::Ppm, -3, 1e6 / 4096 * 4096, 0, 2.5, "  DC: -3 (-3e+06 PPM), RMS Noise: 0, Reference Voltage: 2.5"},
        {DisplayUnits::Volts, 1, 5 * 2.5 / 262144, 12.34, 2.5,
         "  DC: 1 (4.76837e-05 Volts), RMS Noise: 12.34, Reference Voltage: 2.5"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatDcLine(c.units, c.dc, c.scale, c.rms, c.ref), c.line);
}

TEST(PrintTexts, SecondSummaryLineHasTheBinsOnlyWithTheHistogram) {
    EXPECT_EQ(FormatSamplesLine(50, 50, true, 4, -12),
              " # Samples: 50, # RMS Samples: 50, Bin Width: 4, Center Bin: -12");
    EXPECT_EQ(FormatSamplesLine(1000, 64, false, 4, -12), " # Samples: 1000, # RMS Samples: 64");
}

TEST(PrintTexts, DateAndDocumentName) {
    // std::tm counts years from 1900 and months from zero, so month 2 is March and prints as "03".
    std::tm day{};
    day.tm_year = 2026 - 1900;
    day.tm_mon = 2;
    day.tm_mday = 7;
    EXPECT_EQ(FormatPrintDate(day), "20260307");
    EXPECT_EQ(PrintDocumentName(L"NoDevice", "20260307"), L"NoDevice_20260307");
    EXPECT_EQ(PrintDocumentName(L"TZ48016C-6", ""), L"TZ48016C-6_");
    // The date changes daily, so only its length, YYYYMMDD, can be checked.
    EXPECT_EQ(TodayPrintDate().size(), 8u);
}

}  // namespace

}  // namespace tz4870
