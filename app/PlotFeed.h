#pragma once

#include <cstdint>

#include "analysis/CodeCounts.h"
#include "session/CaptureSession.h"

namespace tz4870 {

class HistogramPlot;
class LinePlot;

// Gives the window's two plots each snapshot of the display window. The
// histogram is binned from codes counted as they arrive, so that a tick
// costs what the new samples and the distinct codes cost rather than a pass
// over the whole window; the bins are those of binning every sample.
class PlotFeed {
  public:
    PlotFeed(LinePlot& linePlot, HistogramPlot& histogramPlot);

    // The line plot gets the samples less `lineOffset` (0 for raw codes);
    // the histogram, the samples less `centre` in bins of its present width.
    void Show(const DisplaySnapshot& snapshot, std::int32_t lineOffset, std::int32_t centre);

  private:
    // Brings the counts level with the snapshot from the samples added
    // since the last one. A window emptied or resized meanwhile holds only
    // such samples, so it is counted afresh.
    void Count(const DisplaySnapshot& snapshot);

    LinePlot& linePlot;
    HistogramPlot& histogramPlot;
    CodeCounts counts;
    std::uint64_t countedAdded = 0;
};

}  // namespace tz4870
