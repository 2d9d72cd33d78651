/*
 * Lets the user choose the window and sample period for a sine analysis and runs it in the
 * background. A changed choice only emits choicesChanged; whoever listens calls Analyse with the
 * samples. Analyse reads the widgets first, submits the calculation with its own copies, and hands
 * the outcome to the view in a second step.
 */
#include "ui/SinePanel.h"

#include <QLineEdit>
#include <utility>

#include "analysis/SineDescriptor.h"
#include "rules/RequestRules.h"

namespace tz4870 {

SinePanel::SinePanel(Shell& shell, QWidget* parent)
    : AnalysisPanel(shell, SineDescriptor().objectName.c_str(), "sine-analysis.png",
                    AnalysisChoiceRows::RowsFor(SineDescriptor(), 1), parent),
      choices(SineDescriptor(), *this, ChoiceRowTop(0), kRowHeight, [this] { emit choicesChanged(); }) {
    // A data file holds no times: its log period makes the frequencies
    // hertz. Empty, the samples' own host times are used where they have them.
    const QRect slot = choices.AddSlot("Period (ms)");
    period = new QLineEdit(this);
    period->setObjectName(QStringLiteral("sinePeriod"));
    period->setPlaceholderText(QStringLiteral("host times"));
    period->setToolTip(QStringLiteral("The milliseconds between samples, ") +
                       QString::fromUtf8(rules::kAnalysisPeriodMs.needs) +
                       QStringLiteral("; empty: the samples' own times"));
    period->setGeometry(slot.x(), slot.y(), 90, slot.height());
    // Qt emits this on Return and again when the focus leaves, so the text is compared with that
    // of the last analysis. The comparison is of the raw text: an added blank counts as a change.
    connect(period, &QLineEdit::editingFinished, this, [this] {
        if (period->text() != analysedPeriod) emit choicesChanged();
    });
}

std::optional<double> SinePanel::PeriodMs() const {
    return rules::kAnalysisPeriodMs.Parse(period->text().trimmed().toStdString());
}

SineOptions::Window SinePanel::Window() const {
    return SineOptionsOf(choices.Arguments()).window;
}

void SinePanel::Analyse(std::vector<std::int32_t> codes, std::vector<std::int64_t> stamps, std::int32_t bits,
                        Clock::time_point now) {
    MarkAnalysed(now);
    SineOptions options;
    options.window = Window();
    options.bits = bits;
    analysedPeriod = period->text();
    const std::optional<double> periodMs = PeriodMs();
    // PeriodMs gives none both for an empty field and for an unusable entry; only the second is an
    // error, the first falls back to the host times.
    const bool badPeriod = !period->text().trimmed().isEmpty() && !periodMs;
    // The calculation works on captured values alone. The view is touched only in the function it
    // returns, which moves the outcome out and so can run just once.
    background.Submit([this, codes = std::move(codes), stamps = std::move(stamps), options, periodMs,
                       badPeriod]() -> BackgroundAnalysis::Show {
        // An unusable period becomes a refusal text without any analysis; the sample count is
        // still passed on and shown beside it.
        SineView::Outcome outcome =
            badPeriod ? SineView::Outcome(std::string("Period (ms) needs ") + rules::kAnalysisPeriodMs.needs)
                      : SineView::Analyse(codes, stamps, options, periodMs);
        return
            [this, outcome = std::move(outcome), count = static_cast<std::int64_t>(codes.size())]() mutable {
                view.Show(std::move(outcome), count);
                Redraw();
            };
    });
}

}  // namespace tz4870
