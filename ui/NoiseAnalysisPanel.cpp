/*
 * Connects the noise view to its panel: an analysis notes its time, recomputes the view's contents
 * and only then redraws, so that the picture shows the new figures and not the previous ones.
 */
#include "ui/NoiseAnalysisPanel.h"

#include "analysis/NoiseDescriptor.h"

namespace tz4870 {

NoiseAnalysisPanel::NoiseAnalysisPanel(Shell& shell, QWidget* parent)
    : AnalysisPanel(shell, NoiseDescriptor().objectName.c_str(), "noise-analysis.png", 0, parent) {
    // The object name the panel always had.
    setObjectName(QStringLiteral("noiseAnalysisPanel"));
}

void NoiseAnalysisPanel::Analyse(std::span<const std::int32_t> samples, std::span<const std::int64_t> stamps,
                                 const DisplayModel& model, Clock::time_point now) {
    MarkAnalysed(now);
    view.Analyse(samples, stamps, model);
    Redraw();
}

}  // namespace tz4870
