#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/draw/DeviceContext.h"
#include "plot/Color.h"
#include "plot/View.h"

namespace tz4870 {

// Base of the line plot and the histogram: data and mapped vectors, view,
// colours, layout, ranges and titles, and the drawing of a whole plot into
// any surface of a given size (a panel's off-screen picture or a printed
// page). The plots are held by value and never deleted through this class.
class Plot {
  public:
    // Replaces the data and recomputes the axis ranges; marks the plot dirty.
    virtual void SetData(const std::vector<double>& samples) = 0;
    // Titles, grid, axis lines and tick labels.
    virtual void DrawAxes(DeviceContext& dc, bool printing) = 0;
    // The data, through the mapped vectors.
    virtual void DrawData(DeviceContext& dc, bool printing) = 0;

    // The whole plot into a surface of width x height pixels, with the plot's
    // top-left corner at logical (0, 0). Printing draws in black on white with
    // the data in printColor and closes the frame of the plot area. A surface
    // under 100 x 100 pixels gets nothing at all.
    void Draw(DeviceContext& dc, std::int32_t width, std::int32_t height, bool printing);
    void ResetView();
    // The data coordinates under the surface point (x, y) of the last draw,
    // zoom and pan undone; nothing outside the plot area or before a draw.
    std::optional<std::pair<double, double>> ValueAt(std::int32_t x, std::int32_t y) const;

    // A screen tick on a surface that keeps the axes as a picture between
    // ticks, drawn as Draw draws them but in three steps: PrepareTick lays
    // the plot out for width x height and tells whether the axes differ from
    // the last ones it was asked about (size, view, ranges, titles, units or
    // colours); when they do, DrawAxesPicture draws them into the kept
    // picture; DrawDataOver then draws the data over a copy of it.
    bool PrepareTick(DeviceContext& dc, std::int32_t width, std::int32_t height);
    void DrawAxesPicture(DeviceContext& dc);
    void DrawDataOver(DeviceContext& dc);

    std::vector<double> yValues;
    std::vector<double> xValues;
    std::vector<double> xMapped;
    std::vector<double> yMapped;
    View view;
    Color backColor{0, 0, 0};
    Color plotColor{0, 255, 255};
    Color axesColor{128, 128, 128};
    Color printColor{0, 32, 96};
    double leftMargin = 0.0;
    double bottomMargin = 0.0;
    double areaWidth = 0.0;
    double areaHeight = 0.0;
    double xMin = 0.0;
    double xMax = 0.0;
    double yMin = 0.0;
    double yMax = 0.0;
    std::int32_t lastWidth = 0;
    std::int32_t lastHeight = 0;
    std::int32_t labelWidth = 0;
    std::int32_t textAscent = 0;
    std::string xTitle;
    std::string yTitle;
    bool dirty = false;
    std::int32_t windowLength = 1000;
    // The data are decimal logarithms: ticks at whole decades, labelled with
    // the values themselves.
    bool logAxes = false;
    // Each tick's label centred on its grid line, as an analysis's page
    // plots them; the main plots keep theirs beside it.
    bool centredLabels = false;

    static constexpr const char* kFontFace = "Lucida Sans Unicode";
    static constexpr std::int32_t kLabelFontTenths = 80;

  protected:
    Plot() = default;
    ~Plot() = default;
    Plot(const Plot&) = default;
    Plot& operator=(const Plot&) = default;

    // What the axes are drawn from besides the data ranges: the label unit
    // per ADC code and whether the y steps are chosen in microvolts.
    struct Units {
        double scale = 1.0;
        bool volts = false;
        bool operator==(const Units&) const = default;
    };
    virtual Units AxesUnits() const { return {}; }
    // The work of DrawAxes that the data depend on, with no drawing: a tick
    // runs it whether or not its axes are redrawn.
    virtual void PrepareAxes() {}
    // DrawAxes once PrepareAxes has run.
    virtual void DrawPreparedAxes(DeviceContext& dc, bool printing) { DrawAxes(dc, printing); }

    // Whether the plot maps its data itself while drawing on screen, so that
    // a tick leaves xMapped and yMapped alone (Draw always fills them).
    virtual bool MapsOwnData() const { return false; }

    void ComputeLayout(DeviceContext& dc, std::int32_t width, std::int32_t height);
    // volts chooses the y tick step in millionths of the display unit; scale
    // turns y data values into the display unit for the y labels.
    void DrawAxesAndTicks(DeviceContext& dc, bool printing, bool volts, double scale);

  private:
    struct AxesKey {
        std::int32_t width = 0;
        std::int32_t height = 0;
        double zoomX = 0.0;
        double zoomY = 0.0;
        double panX = 0.0;
        double panY = 0.0;
        double xMin = 0.0;
        double xMax = 0.0;
        double yMin = 0.0;
        double yMax = 0.0;
        std::string xTitle;
        std::string yTitle;
        ColorRef back = 0;
        ColorRef axes = 0;
        Units units;
        bool operator==(const AxesKey&) const = default;
    };

    void FitToSurface(DeviceContext& dc, std::int32_t width, std::int32_t height);
    void DrawDataClipped(DeviceContext& dc, bool printing, bool mapAll);
    bool TickDrawable() const { return tickAxes.width >= 100 && tickAxes.height >= 100; }

    AxesKey tickAxes;
    bool tickAxesKnown = false;
};

}  // namespace tz4870
