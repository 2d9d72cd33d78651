#pragma once

#include "analysis/LinearityDescriptor.h"
#include "app/AnalysisDock.h"
#include "ui/LinearityPanel.h"

namespace tz4870 {

// The linearity panel's dock: the codes on display with the converter's
// resolution, and the rate their times measure for the planner.
class LinearityDock : public AnalysisDock {
  public:
    using AnalysisDock::AnalysisDock;

    const AnalysisDescriptor& Analysis() const override { return LinearityDescriptor(); }

    // Null until first opened.
    LinearityPanel* Panel() const { return static_cast<LinearityPanel*>(BasePanel()); }

  protected:
    AnalysisPanel* Create(Shell& shell, QWidget& client) override;
    int PanelMinimumHeight() const override { return LinearityPanel::kMinimumHeight; }
    void Feed(const DisplaySnapshot& snapshot, const DisplayModel& model, Clock::time_point now) override;
};

}  // namespace tz4870
