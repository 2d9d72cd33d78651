#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "analysis/CodeDensity.h"
#include "ui/AnalysisChoiceRows.h"
#include "ui/AnalysisPanel.h"
#include "ui/BackgroundAnalysis.h"
#include "ui/LinearityView.h"

class QComboBox;
class QLineEdit;

namespace tz4870 {

// View > Linearity: DNL and INL of the display window's codes by the
// code-density test, with the input (sine or ramp), the INL's line, a window
// of codes and the DNL bound the planner works to. A 20-bit converter's
// histogram spans a million codes, some tens of milliseconds of work, so the
// analysis runs on a thread of the panel's own.
class LinearityPanel : public AnalysisPanel {
    Q_OBJECT

  public:
    // The figures' lines and two plots with whole axis titles.
    static constexpr int kMinimumHeight = 420;
    static constexpr double kDefaultBetaLsb = 0.1;

    explicit LinearityPanel(Shell& shell, QWidget* parent = nullptr);

    // Analyses `codes` of a `bits`-bit converter read at `sampleRateHz` (0:
    // not measured) with the choices made; the picture follows when the
    // analysis is done. The caller decides when (Due, or after the samples
    // changed outside a run).
    void Analyse(std::vector<std::int32_t> codes, std::int32_t bits, double sampleRateHz,
                 Clock::time_point now);
    bool Busy() const override { return background.Busy(); }

    // The choices as the analysis takes them; the window of codes is left
    // out while its field does not hold LO:HI.
    CodeDensityOptions Options() const;
    // The planner's DNL bound; none while its field holds no number above 0.
    std::optional<double> WantedBeta() const;

    LinearityView& View() { return view; }
    void DrawPicture(DeviceContext& dc, std::int32_t width, std::int32_t height, bool printing) override {
        view.Draw(dc, width, height, printing);
    }

    QComboBox* InputChoice() const { return choices.Choice("input"); }
    QComboBox* LineChoice() const { return choices.Choice("line"); }
    QLineEdit* CodesField() const { return choices.Field("codes"); }
    QLineEdit* BetaField() const { return beta; }

  private:
    void UpdatePlan();

    LinearityView view;
    // The analysis's own choices, then the planner's bound.
    AnalysisChoiceRows choices;
    QLineEdit* beta = nullptr;
    std::int32_t bits = 12;
    double sampleRateHz = 0.0;
    // Last: joined before the view and the widgets its results go to.
    BackgroundAnalysis background{*this};
};

}  // namespace tz4870
