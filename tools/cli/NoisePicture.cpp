// What `tz4870-cli analyze` draws and writes beside its figures.
#include "analysis/AllanTable.h"
#include "analysis/AnalysisResult.h"
#include "platform/draw/DeviceContext.h"
#include "plot/LinePlot.h"
#include "plot/LogLogPlot.h"
#include "tools/cli/AnalysisPicture.h"

namespace tz4870 {

namespace {

// Shared by Draw and the registration, so that the two halves of 600 pixels fill exactly the
// picture asked for.
constexpr int kPlotWidth = 1200;
constexpr int kPlotHeight = 500;

// Needs both the "asd" and the "adev" curve in the result, since each is dereferenced directly.
void Draw(const AnalysisResult& result, DeviceContext& dc) {
    LinePlot spectrum = LogLogPlot(result.Curve("asd")->Pairs(), "Frequency (Hz)", "ASD (codes/rtHz)");
    LinePlot allan =
        LogLogPlot(result.Curve("adev")->Pairs(), "Tau (s)", "Allan Deviation (codes)", AllanBounds(result));
    const int half = kPlotWidth / 2;
    LinePlot* plots[] = {&spectrum, &allan};
    for (int i = 0; i < 2; ++i) {
        // The clip rectangle is in picture coordinates, while the fill and the drawing count from
        // the origin just set: the second panel is clipped to x 600 to 1200 yet filled from 0 to
        // 600.
        const DcPoint origin{i * half, 0};
        dc.SetViewportOrigin(origin);
        dc.SelectClipRect(DcRect{origin.x, 0, origin.x + half, kPlotHeight});
        dc.FillSolidRect(DcRect{0, 0, half, kPlotHeight}, plots[i]->backColor.value);
        plots[i]->Draw(dc, half, kPlotHeight, false);
    }
}

const AnalysisPictureRegistration registration({
    "analyze",
    kPlotWidth,
    kPlotHeight,
    "the spectrum and the Allan deviation side by side, on logarithmic axes, as PNG or PDF (1200x500), "
    "the Allan deviation with error bars from low to high of its 68 % interval",
    true,
    Draw,
    "the Allan deviation as CSV, one row per octave: tau_s,adev_codes,low_codes,high_codes (the 68 % "
    "interval)",
    AllanCsv,
});

}  // namespace

}  // namespace tz4870
