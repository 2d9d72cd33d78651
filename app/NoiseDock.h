#pragma once

#include "analysis/NoiseDescriptor.h"
#include "app/AnalysisDock.h"
#include "ui/NoiseAnalysisPanel.h"

namespace tz4870 {

// The noise analysis panel's dock: every sample on display with its time.
class NoiseDock : public AnalysisDock {
  public:
    using AnalysisDock::AnalysisDock;

    const AnalysisDescriptor& Analysis() const override { return NoiseDescriptor(); }

    // Null until first opened.
    NoiseAnalysisPanel* Panel() const { return static_cast<NoiseAnalysisPanel*>(BasePanel()); }

  protected:
    AnalysisPanel* Create(Shell& shell, QWidget& client) override;
    int PanelMinimumHeight() const override { return NoiseAnalysisPanel::kMinimumHeight; }
    void Feed(const DisplaySnapshot& snapshot, const DisplayModel& model, Clock::time_point now) override;
};

}  // namespace tz4870
