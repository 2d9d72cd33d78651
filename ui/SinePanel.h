#pragma once

#include <cstdint>
#include <span>

#include "analysis/SineAnalysis.h"
#include "ui/AnalysisPanel.h"
#include "ui/SineView.h"

class QComboBox;

namespace tz4870 {

// View > Sine Analysis: SNR, THD, SINAD, SFDR and ENOB of the display
// window's codes with their spectrum, through the window chosen. The
// analysis takes about 5 ms for 30000 codes and runs on the window's
// thread: the spectrum's FFT plans cannot be made on two threads at once,
// and the noise panel makes its own there.
class SinePanel : public AnalysisPanel {
    Q_OBJECT

  public:
    // The figures' lines, the warnings and the spectrum with whole titles.
    static constexpr int kMinimumHeight = 420;

    explicit SinePanel(Shell& shell, QWidget* parent = nullptr);

    // Analyses `codes` of a `bits`-bit converter with their host times
    // (nanoseconds, negative for none) and redraws. The caller decides when
    // (Due, or after the samples changed outside a run).
    void Analyse(std::span<const std::int32_t> codes, std::span<const std::int64_t> stamps, std::int32_t bits,
                 Clock::time_point now);

    SineOptions::Window Window() const;

    SineView& View() { return view; }
    void DrawPicture(DeviceContext& dc, std::int32_t width, std::int32_t height, bool printing) override {
        view.Draw(dc, width, height, printing);
    }

    QComboBox* WindowChoice() const { return window; }

  private:
    SineView view;
    QComboBox* window = nullptr;
};

}  // namespace tz4870
