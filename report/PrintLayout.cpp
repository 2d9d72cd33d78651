/*
 * Turns a page's size and resolution into pixel rectangles for the plots and a corner for the
 * heading, without touching a device. The orientation matters just when both plots are shown; a
 * single plot gets the whole area below the heading. Results are not clamped, so a very small page
 * can yield a zero or negative size.
 */
#include "report/PrintLayout.h"

namespace tz4870 {

namespace {

// Products with fractional inches are formed in floating point and truncated
// toward zero, as the rest of the page arithmetic is.
std::int32_t Times(double factor, std::int32_t value) {
    return static_cast<std::int32_t>(factor * value);
}

}  // namespace

bool IsLandscape(const PageMetrics& page) {
    // Compares width/dpiX with height/dpiY by cross-multiplying, which avoids division; 64 bits
    // keep the products from overflowing. A square page counts as landscape.
    return static_cast<std::int64_t>(page.dpiY) * page.width >=
           static_cast<std::int64_t>(page.dpiX) * page.height;
}

PlotLayout ComputePlotLayout(const PageMetrics& page, bool showLinePlot, bool showHistogram) {
    const std::int32_t W = page.width;
    const std::int32_t H = page.height;
    const std::int32_t px = page.dpiX;
    const std::int32_t py = page.dpiY;
    PlotLayout layout;
    if (showLinePlot && showHistogram) {
        if (IsLandscape(page)) {
            // Letter at 300 dpi, 3300 by 2550: w = (3300 - 375) / 2 = 1462 and h = 2550 - 450 =
            // 2100. The line plot spans x 150 to 1612, and the histogram starts at 1462 + 225 =
            // 1687, 75 pixels further on.
            const std::int32_t w = static_cast<std::int32_t>(W - 1.25 * py) / 2;
            const std::int32_t h = H - Times(1.5, px);
            layout.linePlot = PlotArea{py / 2, px, w, h};
            layout.histogram = PlotArea{w + Times(0.75, py), px, w, h};
        } else {
            const std::int32_t w = W - py;
            const std::int32_t h = static_cast<std::int32_t>(H - 1.75 * px) / 2;
            layout.linePlot = PlotArea{py / 2, px, w, h};
            layout.histogram = PlotArea{py / 2, px + h + px / 4, w, h};
        }
    } else if (showLinePlot || showHistogram) {
        const PlotArea area{py / 2, px, W - py, H - Times(1.5, px)};
        (showLinePlot ? layout.linePlot : layout.histogram) = area;
    }
    return layout;
}

HeadingOrigin ComputeHeadingOrigin(const PageMetrics& page, std::int32_t titleWidth,
                                   std::int32_t summaryWidth) {
    // A heading wider than the page gives a negative x, so it overhangs both sides.
    return HeadingOrigin{(page.width - titleWidth - summaryWidth) / 2, page.dpiX / 2};
}

}  // namespace tz4870
