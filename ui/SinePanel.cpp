#include "ui/SinePanel.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <utility>

#include "rules/RequestRules.h"

namespace tz4870 {

SinePanel::SinePanel(Shell& shell, QWidget* parent)
    : AnalysisPanel(shell, "sine", "sine-analysis.png", 1, parent) {
    const int row = ChoiceRowTop(0);
    auto* label = new QLabel(QStringLiteral("Window"), this);
    label->setGeometry(0, row + 3, 55, 20);
    window = new QComboBox(this);
    window->setObjectName(QStringLiteral("sineWindow"));
    window->addItems({QStringLiteral("bh7"), QStringLiteral("rect"), QStringLiteral("hann")});
    window->setToolTip(QStringLiteral("bh7: 7-term Blackman-Harris; rect: for a whole number of cycles"));
    window->setGeometry(57, row + 2, 80, 22);
    connect(window, &QComboBox::currentIndexChanged, this, [this] { emit choicesChanged(); });

    // A data file holds no times: its log period makes the frequencies
    // hertz. Empty, the samples' own host times are used where they have them.
    auto* periodLabel = new QLabel(QStringLiteral("Period (ms)"), this);
    periodLabel->setGeometry(150, row + 3, 75, 20);
    period = new QLineEdit(this);
    period->setObjectName(QStringLiteral("sinePeriod"));
    period->setPlaceholderText(QStringLiteral("host times"));
    period->setToolTip(QStringLiteral("The milliseconds between samples, ") +
                       QString::fromUtf8(rules::kAnalysisPeriodMs.needs) +
                       QStringLiteral("; empty: the samples' own times"));
    period->setGeometry(227, row + 2, 90, 22);
    connect(period, &QLineEdit::editingFinished, this, [this] {
        if (period->text() != analysedPeriod) emit choicesChanged();
    });
}

std::optional<double> SinePanel::PeriodMs() const {
    return rules::kAnalysisPeriodMs.Parse(period->text().trimmed().toStdString());
}

SineOptions::Window SinePanel::Window() const {
    switch (window->currentIndex()) {
        case 1:
            return SineOptions::Window::Rectangular;
        case 2:
            return SineOptions::Window::Hann;
        default:
            return SineOptions::Window::BlackmanHarris7;
    }
}

void SinePanel::Analyse(std::vector<std::int32_t> codes, std::vector<std::int64_t> stamps, std::int32_t bits,
                        Clock::time_point now) {
    MarkAnalysed(now);
    SineOptions options;
    options.window = Window();
    options.bits = bits;
    analysedPeriod = period->text();
    const std::optional<double> periodMs = PeriodMs();
    const bool badPeriod = !period->text().trimmed().isEmpty() && !periodMs;
    background.Submit([this, codes = std::move(codes), stamps = std::move(stamps), options, periodMs,
                       badPeriod]() -> BackgroundAnalysis::Show {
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
