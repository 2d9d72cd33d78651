#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/BoardSettings.h"
#include "app/PlotFeed.h"
#include "app/StatusLine.h"
#include "display/DisplayModel.h"
#include "report/PrintReport.h"
#include "session/CaptureSession.h"

namespace tz4870 {

class HistogramPlot;
class LinePlot;
class MainControls;
class AnalysisDock;

// What the window shows of the display window: the status line's DC value
// and RMS noise, the trace around the DC value (raw codes at full scale),
// the histogram around its centre bin, and the open analysis panels.
class StatusDisplay {
  public:
    StatusDisplay(MainControls& controls, LinePlot& linePlot, HistogramPlot& histogramPlot,
                  std::vector<AnalysisDock*> docks)
        : controls(controls), linePlot(linePlot), histogramPlot(histogramPlot), docks(std::move(docks)) {}

    // The trace's value axis in the units of `model`.
    void SetScale(const DisplayModel& model);
    // Both plots span `sampleCount` samples.
    void SetWindowLength(std::int32_t sampleCount);
    // The data file on display, or none for the live view; either ends what
    // SetLogRate said.
    void SetSource(std::optional<StatusSource> file);
    // After a logging run, the spacing its points really had (LogRun::RateText),
    // shown after the detail until the display is reset.
    void SetLogRate(std::string rate) { logRate = std::move(rate); }
    bool ShowsFile() const { return source.has_value(); }
    // Whether the analysis panels follow this display (the window's own
    // board selected) or another board's.
    void SetDocksFollow(bool follow) { docksFollow = follow; }
    // While another board's settings are in the Ref. Voltage and Bin Width
    // fields, the window's own board keeps `own`; none gives the fields back
    // to it.
    void Hold(std::optional<BoardSettings> own) { held = own; }
    // The own board's reference (always set) and bin width.
    BoardSettings Own() const;
    // The centre bin follows the DC value unless it is fixed.
    void Show(DisplaySnapshot snapshot, const DisplayModel& model, bool fullscale);
    // The plots of an emptied display window; the status line keeps the
    // last values, as the window's statistics do.
    void ShowEmpty(DisplaySnapshot snapshot, const DisplayModel& model);
    // The printed page's view of the same: the reference, the histogram's
    // bins and both plots as they are shown.
    PrintReportInput PrintInput();

  private:
    void SpanWindow(std::int32_t capacity);

    MainControls& controls;
    LinePlot& linePlot;
    HistogramPlot& histogramPlot;
    std::vector<AnalysisDock*> docks;
    PlotFeed plotFeed{linePlot, histogramPlot};
    std::optional<BoardSettings> held;
    std::optional<StatusSource> source;
    std::string logRate;
    bool docksFollow = true;
};

}  // namespace tz4870
