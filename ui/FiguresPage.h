#pragma once

#include <cstdint>

#include "platform/draw/DeviceContext.h"

namespace tz4870 {

class Plot;

// The page an analysis view draws: white, its figures in the panels' small
// face, its plots each kept to an area of their own (a rotated title longer
// than the plot is high would otherwise run up over what stands above it).
// The viewport origin and clip that the plots move are put back when the
// page goes.
class FiguresPage {
  public:
    static constexpr std::int32_t kFontTenths = 80;

    FiguresPage(DeviceContext& dc, std::int32_t width, std::int32_t height);
    ~FiguresPage();

    FiguresPage(const FiguresPage&) = delete;
    FiguresPage& operator=(const FiguresPage&) = delete;

    std::int32_t LineHeight() const { return lineHeight; }
    std::int32_t Margin() const { return lineHeight / 2; }
    // The figures' font again, after a plot has chosen its own.
    void SelectFont();
    // Draws `plot` in the area at (x, y) of the page; the viewport and clip
    // stay on that area until the next plot or the page's end, so marks
    // drawn after it land on the plot.
    void DrawPlot(Plot& plot, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                  bool printing);

  private:
    DeviceContext& dc;
    DcPoint origin;
    DcRect savedClip;
    std::int32_t lineHeight = 0;
};

}  // namespace tz4870
