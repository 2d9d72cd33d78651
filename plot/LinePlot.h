#pragma once

#include "plot/ColumnTrace.h"
#include "plot/Plot.h"
#include "plot/TraceColumns.h"

namespace tz4870 {

// The most recent samples as a trace: sample number across, ADC code (raw,
// or as deviation from the DC value) up, the y labels in the display unit.
class LinePlot final : public Plot {
  public:
    // Display units per ADC code; only the y labels are scaled, the data stay
    // in codes.
    double scale = 1.0;
    // The display unit is volts: the y step is chosen in microvolts.
    bool volts = false;
    // One pixel per sample instead of a joined trace.
    bool drawPoints = false;
    // The samples are raw codes (the range starts at 0 for non-negative
    // codes) rather than deviations from DC; takes effect at the next SetData.
    bool fullscale = false;

    // The y range follows the data with hysteresis: it grows at once, shrinks
    // only when the extreme falls below 60 % of it, and is then set 30 %
    // beyond the extreme; never narrower than +-16 codes (deviation) or 0 to
    // 32 (full scale).
    void SetData(const std::vector<double>& samples) override;
    // SetData taking the samples over: the display's view of the window
    // (SubtractDc of its codes) without a second copy.
    void SetSamples(std::vector<double> samples);
    void DrawAxes(DeviceContext& dc, bool printing) override;
    void DrawData(DeviceContext& dc, bool printing) override;

  protected:
    Units AxesUnits() const override { return {scale, volts}; }
    bool MapsOwnData() const override { return !drawPoints; }

  private:
    TraceColumns traceColumns;
    ColumnTrace columnTrace;
};

}  // namespace tz4870
