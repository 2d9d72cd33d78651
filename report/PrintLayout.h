#pragma once

#include <cstdint>
#include <optional>

namespace tz4870 {

// The printable page as the printer reports it once the dialog is confirmed:
// size in device pixels and resolution in pixels per inch.
struct PageMetrics {
    std::int32_t width = 0;   // W
    std::int32_t height = 0;  // H
    std::int32_t dpiX = 0;    // px
    std::int32_t dpiY = 0;    // py
};

// A plot's place on the page: the device origin is moved to (x, y) and the
// plot draws into width by height from there.
struct PlotArea {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    friend bool operator==(const PlotArea&, const PlotArea&) = default;
};

struct PlotLayout {
    std::optional<PlotArea> linePlot;
    std::optional<PlotArea> histogram;
};

// At least as wide as high, compared in inches so that unequal horizontal and
// vertical resolutions do not tip the answer.
bool IsLandscape(const PageMetrics& page);

// Half an inch of margin left, right and below, one inch above for the
// heading, a quarter inch between two plots: side by side on a landscape
// page, stacked on a portrait one. Horizontal figures use dpiY and vertical
// ones dpiX, as printed pages of this program always have.
PlotLayout ComputePlotLayout(const PageMetrics& page, bool showLinePlot, bool showHistogram);

// Top-left corner of the heading block (title of width titleWidth followed by
// the summary lines of width summaryWidth), centred across the page half an
// inch from the top.
struct HeadingOrigin {
    std::int32_t x = 0;
    std::int32_t y = 0;
};
HeadingOrigin ComputeHeadingOrigin(const PageMetrics& page, std::int32_t titleWidth,
                                   std::int32_t summaryWidth);

}  // namespace tz4870
