#include <gtest/gtest.h>

#include "report/PrintLayout.h"

namespace tz4870 {

namespace {

constexpr PageMetrics kLetterLandscape{3300, 2550, 300, 300};
constexpr PageMetrics kLetterPortrait{2550, 3300, 300, 300};

TEST(PrintLayout, OrientationComparesInchesNotPixels) {
    EXPECT_TRUE(IsLandscape(kLetterLandscape));
    EXPECT_FALSE(IsLandscape(kLetterPortrait));
    EXPECT_TRUE(IsLandscape(PageMetrics{2550, 2550, 300, 300}));
    // 11 by 8.5 inches with twice the resolution downward: landscape, though
    // it has more pixels down than across.
    EXPECT_TRUE(IsLandscape(PageMetrics{3300, 5100, 300, 600}));
    EXPECT_FALSE(IsLandscape(PageMetrics{3300, 5100, 600, 300}));
    // Products beyond 32 bits must not wrap around.
    EXPECT_TRUE(IsLandscape(PageMetrics{200000, 100000, 40000, 40000}));
}

TEST(PrintLayout, TableOfPlotAreas) {
    const struct {
        const char* name;
        PageMetrics page;
        bool line;
        bool histogram;
        std::optional<PlotArea> lineArea;
        std::optional<PlotArea> histogramArea;
    } cases[] = {
        {"both, landscape", kLetterLandscape, true, true, PlotArea{150, 300, 1462, 2100},
         PlotArea{1687, 300, 1462, 2100}},
        {"both, portrait", kLetterPortrait, true, true, PlotArea{150, 300, 2250, 1387},
         PlotArea{150, 1762, 2250, 1387}},
        {"line only", kLetterLandscape, true, false, PlotArea{150, 300, 3000, 2100}, std::nullopt},
        {"histogram only", kLetterPortrait, false, true, std::nullopt, PlotArea{150, 300, 2250, 2850}},
        {"neither", kLetterLandscape, false, false, std::nullopt, std::nullopt},
        // Widths and horizontal places use the vertical resolution, heights
        // and vertical places the horizontal one.
        {"both, unequal resolution", PageMetrics{3300, 5100, 300, 600}, true, true,
         PlotArea{300, 300, 1275, 4650}, PlotArea{1725, 300, 1275, 4650}},
        // Fractions of an inch are truncated, not rounded: 1.25 x 301 = 376.25,
        // 1.5 x 301 = 451.5, 0.75 x 301 = 225.75.
        {"odd resolution, landscape", PageMetrics{3311, 2561, 301, 301}, true, true,
         PlotArea{150, 301, 1467, 2110}, PlotArea{1692, 301, 1467, 2110}},
        // 1.75 x 301 = 526.75: (3311 - 526.75) = 2784.25 -> 2784 / 2.
        {"odd resolution, portrait", PageMetrics{2561, 3311, 301, 301}, true, true,
         PlotArea{150, 301, 2260, 1392}, PlotArea{150, 1768, 2260, 1392}},
    };
    for (const auto& c : cases) {
        const PlotLayout layout = ComputePlotLayout(c.page, c.line, c.histogram);
        EXPECT_EQ(layout.linePlot, c.lineArea) << c.name;
        EXPECT_EQ(layout.histogram, c.histogramArea) << c.name;
    }
}

TEST(PrintLayout, HeadingIsCentredHalfAnInchDown) {
    const HeadingOrigin origin = ComputeHeadingOrigin(kLetterLandscape, 801, 1400);
    EXPECT_EQ(origin.x, (3300 - 801 - 1400) / 2);
    EXPECT_EQ(origin.y, 150);
    // A heading wider than the page starts left of it rather than being cut
    // at the right: the division truncates toward zero.
    EXPECT_EQ(ComputeHeadingOrigin(PageMetrics{100, 100, 72, 72}, 60, 51).x, -5);
}

}  // namespace

}  // namespace tz4870
