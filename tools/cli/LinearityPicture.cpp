// What `tz4870-cli linearity` draws beside its figures.
#include "analysis/AnalysisResult.h"
#include "plot/XYPlot.h"
#include "tools/cli/AnalysisPicture.h"
#include "tools/cli/PictureFile.h"

namespace tz4870 {

namespace {

// Shared by the drawing and the registration below: two stacked panels of 400 make the picture 800
// high, the size its description states in words.
constexpr int kPlotWidth = 1200;
constexpr int kPanelHeight = 400;

void Draw(const AnalysisResult& result, DeviceContext& dc) {
    LinePlot dnl = XYPlot(result.Curve("dnl")->Pairs(), "Code", "DNL (LSB)");
    LinePlot inl = XYPlot(result.Curve("inl")->Pairs(), "Code", "INL (LSB)");
    // The plots are locals, so DrawStacked must finish with both pointers before it returns.
    DrawStacked(dc, {&dnl, &inl}, kPlotWidth, kPanelHeight);
}

const AnalysisPictureRegistration registration({
    "linearity",
    kPlotWidth,
    2 * kPanelHeight,
    "DNL above INL against the code, as PNG or PDF (1200x800)",
    false,
    Draw,
    "",
    nullptr,
});

}  // namespace

}  // namespace tz4870
