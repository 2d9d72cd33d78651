/*
 * Takes a record of codes, analyses it on the background thread and shows the outcome in the view,
 * with the choices read at the moment of the call. The planner's line takes a shorter path: it is
 * recomputed on the panel's thread whenever its field changes.
 */
#include "ui/LinearityPanel.h"

#include <QLabel>
#include <QLineEdit>
#include <cmath>
#include <string>
#include <utility>

#include "analysis/LinearityDescriptor.h"

namespace tz4870 {

LinearityPanel::LinearityPanel(Shell& shell, QWidget* parent)
    : AnalysisPanel(shell, LinearityDescriptor().objectName.c_str(), "linearity.png",
                    AnalysisChoiceRows::RowsFor(LinearityDescriptor(), 1), parent),
      choices(LinearityDescriptor(), *this, ChoiceRowTop(0), kRowHeight, [this] { emit choicesChanged(); }) {
    const QRect slot = choices.AddSlot("Planner +/-");
    beta = new QLineEdit(QString::number(kDefaultBetaLsb), this);
    beta->setObjectName(QStringLiteral("linearityBeta"));
    beta->setGeometry(slot.x(), slot.y(), 50, slot.height());
    auto* unit = new QLabel(QStringLiteral("LSB"), this);
    unit->setGeometry(slot.x() + 55, slot.y() + 1, 30, 20);
    // The plan needs no analysis: it follows the field at once.
    connect(beta, &QLineEdit::textChanged, this, [this] {
        UpdatePlan();
        Redraw();
    });
    UpdatePlan();
}

CodeDensityOptions LinearityPanel::Options() const {
    return LinearityOptions(choices.Arguments());
}

std::optional<double> LinearityPanel::WantedBeta() const {
    bool ok = false;
    const double value = beta->text().trimmed().toDouble(&ok);
    // The negated comparison also turns away NaN, and the last test infinity: " 0.5 " gives 0.5,
    // while "0", "inf" and an empty field give none.
    if (!ok || !(value > 0) || !std::isfinite(value)) return std::nullopt;
    return value;
}

void LinearityPanel::UpdatePlan() {
    // A missing bound is passed as 0, for which the view asks for a bound instead of planning.
    view.SetPlan(Options(), bits, WantedBeta().value_or(0.0), sampleRateHz);
}

void LinearityPanel::Analyse(std::vector<std::int32_t> record, std::int32_t converterBits, double rateHz,
                             Clock::time_point now) {
    MarkAnalysed(now);
    bits = converterBits;
    sampleRateHz = rateHz;
    UpdatePlan();
    const CodeDensityOptions options = Options();
    const auto count = static_cast<std::int64_t>(record.size());
    // A refused choice is shown at once and starts no work, though the plan above already follows
    // the new converter and rate.
    if (const std::string refused = choices.Refused(); !refused.empty()) {
        view.Show(refused, count, options.line);
        Redraw();
        return;
    }
    // The work owns its record and copies of the choices, so the thread reads nothing the user can
    // change meanwhile. `this` is only passed on to the inner step, which runs on the panel's
    // thread.
    background.Submit(
        [this, record = std::move(record), options, count, converterBits]() -> BackgroundAnalysis::Show {
            LinearityView::Outcome outcome = LinearityView::Analyse(record, options, converterBits);
            return [this, outcome = std::move(outcome), count, options]() mutable {
                view.Show(std::move(outcome), count, options.line);
                Redraw();
            };
        });
}

}  // namespace tz4870
