#include <gtest/gtest.h>

#include "app/Ctz4870App.h"
#include "app/StatusLine.h"

namespace tz4870 {

namespace {

TEST(StatusLineTest, DcCodeRoundsHalvesAwayFromZero) {
    const std::pair<double, int> cases[] = {{2.5, 3}, {-2.5, -3},     {2.4999, 2}, {-2.4999, -2},
                                            {0.0, 0}, {2047.5, 2048}, {-0.5, -1},  {0.49, 0}};
    for (const auto& [mean, code] : cases) EXPECT_EQ(DcCode(mean), code) << mean;
}

TEST(StatusLineTest, UnitsChooseTheTemplate) {
    struct Case {
        int units;
        int dc;
        double scale;
        double rms;
        const wchar_t* text;
    };
    const Case cases[] = {
        {1008, 2048, 4.096 / 4096, 0.5, L"DC: 2048 (2.048 Volts), RMS Noise 0.5"},
        {1010, 2048, 1000000.0 / 4096, 0.5, L"DC: 2048 (500000 PPM), RMS Noise 0.5"},
        {1009, 2048, 1.0, 1.25, L"DC: 2048, RMS Noise 1.25"},
        {1008, -3, 5.0 / (1 << 20) * 2, 12.34, L"DC: -3 (-2.86102e-05 Volts), RMS Noise 12.34"},
        {4711, 100, 1000000.0 / 65536, 0, L"DC: 100 (1525.88 PPM), RMS Noise 0"},
    };
    for (const Case& c : cases) EXPECT_EQ(StatusLine(c.units, c.dc, c.scale, c.rms), c.text);
}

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
