#pragma once

#include <cstdint>
#include <span>

#include "display/DisplayModel.h"
#include "ui/AnalysisPanel.h"
#include "ui/NoiseAnalysisView.h"

namespace tz4870 {

// View > Noise Analysis: the figures, the spectrum and the Allan deviation
// of the display window beside the plots.
class NoiseAnalysisPanel : public AnalysisPanel {
    Q_OBJECT

  public:
    // The figures' lines and two plots side by side with whole axis titles.
    static constexpr int kMinimumHeight = 350;

    explicit NoiseAnalysisPanel(Shell& shell, QWidget* parent = nullptr);

    // Analyses and redraws; the caller decides when (Due, or after the
    // samples changed outside a run).
    void Analyse(std::span<const std::int32_t> samples, std::span<const std::int64_t> stamps,
                 const DisplayModel& model, Clock::time_point now);

    NoiseAnalysisView& View() { return view; }
    void DrawPicture(DeviceContext& dc, std::int32_t width, std::int32_t height, bool printing) override {
        view.Draw(dc, width, height, printing);
    }

  private:
    NoiseAnalysisView view;
};

}  // namespace tz4870
