#pragma once

#include "analysis/SineDescriptor.h"
#include "app/AnalysisDock.h"
#include "ui/SinePanel.h"

namespace tz4870 {

// The sine analysis panel's dock: the codes on display with their times and
// the converter's resolution.
class SineDock : public AnalysisDock {
  public:
    using AnalysisDock::AnalysisDock;

    const AnalysisDescriptor& Analysis() const override { return SineDescriptor(); }

    // Null until first opened.
    SinePanel* Panel() const { return static_cast<SinePanel*>(BasePanel()); }

  protected:
    AnalysisPanel* Create(Shell& shell, QWidget& client) override;
    int PanelMinimumHeight() const override { return SinePanel::kMinimumHeight; }
    void Feed(const DisplaySnapshot& snapshot, const DisplayModel& model, Clock::time_point now) override;
};

}  // namespace tz4870
