/*
 * Compares the status texts with exact strings for each display unit and sample source, and checks
 * how the program's folder is cut from its path. The functions take plain values and return text,
 * so no dialog or board is needed.
 */
#include <gtest/gtest.h>

#include "app/Ctz4870App.h"
#include "app/StatusLine.h"

namespace tz4870 {

namespace {

// The DC code times the scale gives the value in brackets, with six significant digits: 100 *
// 1000000 / 65536 = 1525.88 PPM. Counts have no bracket, as it would only repeat the code.
TEST(StatusLineTest, UnitsChooseTheTemplate) {
    struct Case {
        DisplayUnits units;
        int dc;
        double scale;
        double rms;
        const wchar_t* text;
    };
    const Case cases[] = {
        {DisplayUnits::Volts, 2048, 4.096 / 4096, 0.5, L"DC: 2048 (2.048 Volts), RMS Noise 0.5"},
        {DisplayUnits::Ppm, 2048, 1000000.0 / 4096, 0.5, L"DC: 2048 (500000 PPM), RMS Noise 0.5"},
        {DisplayUnits::Counts, 2048, 1.0, 1.25, L"DC: 2048, RMS Noise 1.25"},
        {DisplayUnits::Volts, -3, 5.0 / (1 << 20) * 2, 12.34, L"DC: -3 (-2.86102e-05 Volts), RMS Noise 12.34"},
        {DisplayUnits::Ppm, 100, 1000000.0 / 65536, 0, L"DC: 100 (1525.88 PPM), RMS Noise 0"},
    };
    for (const Case& c : cases) EXPECT_EQ(StatusLine(c.units, c.dc, c.scale, c.rms), c.text);
}

// The noise is scaled like the DC value, so 0.5 codes at 1 mV give 500μ Volts. A file's announced
// points are compared with those read, and 1200 of 3000 is marked as ended early. When all 50000
// were read but 30000 are shown, the text says so instead.
TEST(StatusLineTest, DetailGivesTheNoiseInTheUnitAndWhereTheSamplesComeFrom) {
    const StatusSource whole{"run_1.adc", 2000, 2000};
    const StatusSource cut{"run_2.adc", 3000, 1200};
    const StatusSource big{"big.adc", 50000, 50000};
    const struct {
        DisplayUnits units;
        double scale;
        double rms;
        std::int32_t shown;
        std::optional<StatusSource> source;
        const wchar_t* text;
    } cases[] = {
        {DisplayUnits::Volts, 4.096 / 4096, 0.5, 1000, std::nullopt, L" (500μ Volts), 1000 samples"},
        {DisplayUnits::Counts, 1.0, 1.25, 17, std::nullopt, L", 17 samples"},
        {DisplayUnits::Ppm, 1000000.0 / 4096, 2, 2000, whole, L" (488.281 PPM), run_1.adc: 2000 points"},
        {DisplayUnits::Counts, 1.0, 0, 1200, cut, L", run_2.adc: 1200 of 3000 points (ended early)"},
        {DisplayUnits::Counts, 1.0, 0, 30000, big, L", big.adc: 50000 points, the last 30000 shown"},
        {DisplayUnits::Volts, 2.5e-6, 0, 5, std::nullopt, L" (0 Volts), 5 samples"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StatusDetail(c.units, c.scale, c.rms, c.shown, c.source), c.text) << c.shown;
}

// A slash in first place does not count as a separator, so "/tz4870" gives an empty folder. In
// "//x" the second slash is the last one, and the text before it is "/".
TEST(AppFolderTest, TextBeforeTheLastSlashAfterTheFirstCharacter) {
    const std::pair<const char*, const char*> cases[] = {
        {"/opt/tz4870/bin/tz4870", "/opt/tz4870/bin"},
        {"/tz4870", ""},
        {"tz4870", ""},
        {"", ""},
        {"a/b", "a"},
        {"//x", "/"},
    };
    for (const auto& [path, folder] : cases) EXPECT_EQ(Ctz4870App::AppFolderOf(path), folder) << path;
}

}  // namespace

}  // namespace tz4870
