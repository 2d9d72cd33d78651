#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "analysis/SineAnalysis.h"
#include "ui/AnalysisChoiceRows.h"
#include "ui/AnalysisPanel.h"
#include "ui/BackgroundAnalysis.h"
#include "ui/SineView.h"

class QComboBox;
class QLineEdit;

namespace tz4870 {

// View > Sine Analysis: SNR, THD, SINAD, SFDR and ENOB of the display
// window's codes with their spectrum, through the window chosen. The
// analysis of 30000 codes takes 4 to 8 ms (the first up to 25 ms), too long
// for a display tick, so it runs on a thread of the panel's own.
class SinePanel : public AnalysisPanel {
    Q_OBJECT

  public:
    // The figures' lines, the warnings and the spectrum with whole titles.
    static constexpr int kMinimumHeight = 420;

    explicit SinePanel(Shell& shell, QWidget* parent = nullptr);

    // Analyses `codes` of a `bits`-bit converter with their host times
    // (nanoseconds, negative for none); the picture follows when the
    // analysis is done. The caller decides when (Due, or after the samples
    // changed outside a run).
    void Analyse(std::vector<std::int32_t> codes, std::vector<std::int64_t> stamps, std::int32_t bits,
                 Clock::time_point now);
    bool Busy() const override { return background.Busy(); }

    SineOptions::Window Window() const;
    // The milliseconds between samples the user gave (a loaded file's log
    // period); none when the field is empty or holds no such period.
    std::optional<double> PeriodMs() const;

    SineView& View() { return view; }
    void DrawPicture(DeviceContext& dc, std::int32_t width, std::int32_t height, bool printing) override {
        view.Draw(dc, width, height, printing);
    }

    QComboBox* WindowChoice() const { return choices.Choice("window"); }
    QLineEdit* PeriodField() const { return period; }

  private:
    SineView view;
    // The analysis's own choices, then the period of a loaded file.
    AnalysisChoiceRows choices;
    QLineEdit* period = nullptr;
    // The field's text at the last analysis: leaving the field unchanged
    // asks for nothing.
    QString analysedPeriod;
    // Last: joined before the view and the widgets its results go to.
    BackgroundAnalysis background{*this};
};

}  // namespace tz4870
