// What `tz4870-cli sine` draws beside its figures.
#include "analysis/AnalysisResult.h"
#include "plot/XYPlot.h"
#include "tools/cli/AnalysisPicture.h"
#include "tools/cli/PictureFile.h"

namespace tz4870 {

namespace {

// The registration below repeats this size in its description, so the two must change together.
constexpr int kPlotWidth = 1200;
constexpr int kPlotHeight = 500;

// The result must hold a curve named "spectrum", because the pointer that Curve returns is used
// directly.
void Draw(const AnalysisResult& result, DeviceContext& dc) {
    LinePlot spectrum =
        XYPlot(result.Curve("spectrum")->Pairs(), "Frequency (Hz)", "dB below the fundamental", 20.0);
    DrawStacked(dc, {&spectrum}, kPlotWidth, kPlotHeight);
}

const AnalysisPictureRegistration registration({
    "sine",
    kPlotWidth,
    kPlotHeight,
    "the spectrum, dB below the fundamental, as PNG or PDF (1200x500)",
    false,
    Draw,
    "",
    nullptr,
});

}  // namespace

}  // namespace tz4870
