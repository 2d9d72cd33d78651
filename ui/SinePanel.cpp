#include "ui/SinePanel.h"

#include <QComboBox>
#include <QLabel>
#include <utility>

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
    background.Submit([this, codes = std::move(codes), stamps = std::move(stamps),
                       options]() -> BackgroundAnalysis::Show {
        SineView::Outcome outcome = SineView::Analyse(codes, stamps, options);
        return
            [this, outcome = std::move(outcome), count = static_cast<std::int64_t>(codes.size())]() mutable {
                view.Show(std::move(outcome), count);
                Redraw();
            };
    });
}

}  // namespace tz4870
