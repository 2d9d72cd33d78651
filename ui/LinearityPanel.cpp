#include "ui/LinearityPanel.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

namespace tz4870 {

namespace {

QLabel* Label(const char* text, int x, int y, int width, QWidget* parent) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setGeometry(x, y + 3, width, 20);
    return label;
}

std::optional<std::int32_t> Whole(const QString& text) {
    bool ok = false;
    const long long value = text.trimmed().toLongLong(&ok);
    if (!ok || value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

}  // namespace

LinearityPanel::LinearityPanel(Shell& shell, QWidget* parent)
    : AnalysisPanel(shell, "linearity", "linearity.png", 2, parent) {
    const int row0 = ChoiceRowTop(0);
    const int row1 = ChoiceRowTop(1);
    Label("Input", 0, row0, 40, this);
    input = new QComboBox(this);
    input->setObjectName(QStringLiteral("linearityInput"));
    input->addItems({QStringLiteral("sine"), QStringLiteral("ramp")});
    input->setGeometry(42, row0 + 2, 80, 22);
    Label("INL line", 135, row0, 55, this);
    line = new QComboBox(this);
    line->setObjectName(QStringLiteral("linearityLine"));
    line->addItems({QStringLiteral("best-fit"), QStringLiteral("end-point")});
    line->setGeometry(192, row0 + 2, 100, 22);
    Label("Codes", 0, row1, 40, this);
    codes = new QLineEdit(this);
    codes->setObjectName(QStringLiteral("linearityCodes"));
    codes->setPlaceholderText(QStringLiteral("all, or LO:HI"));
    codes->setGeometry(42, row1 + 2, 120, 22);
    Label("Planner +/-", 170, row1, 70, this);
    beta = new QLineEdit(QString::number(kDefaultBetaLsb), this);
    beta->setObjectName(QStringLiteral("linearityBeta"));
    beta->setGeometry(242, row1 + 2, 50, 22);
    Label("LSB", 297, row1, 30, this);

    const auto changed = [this] { emit choicesChanged(); };
    connect(input, &QComboBox::currentIndexChanged, this, changed);
    connect(line, &QComboBox::currentIndexChanged, this, changed);
    connect(codes, &QLineEdit::editingFinished, this, changed);
    // The plan needs no analysis: it follows the field at once.
    connect(beta, &QLineEdit::textChanged, this, [this] {
        UpdatePlan();
        Redraw();
    });
    UpdatePlan();
}

LinearityPanel::CodeWindow LinearityPanel::ReadCodes() const {
    const QString text = codes->text().trimmed();
    if (text.isEmpty() || text == QStringLiteral("all")) return {};
    const auto parts = text.split(QLatin1Char(':'));
    if (parts.size() != 2) return {std::nullopt, false};
    const auto lo = Whole(parts[0]);
    const auto hi = Whole(parts[1]);
    if (!lo || !hi || *lo > *hi) return {std::nullopt, false};
    return {std::pair(*lo, *hi), true};
}

CodeDensityOptions LinearityPanel::Options() const {
    CodeDensityOptions options;
    options.input =
        input->currentIndex() == 1 ? CodeDensityOptions::Input::Ramp : CodeDensityOptions::Input::Sine;
    options.line =
        line->currentIndex() == 1 ? CodeDensityOptions::Line::EndPoint : CodeDensityOptions::Line::BestFit;
    options.window = ReadCodes().window;
    return options;
}

std::optional<double> LinearityPanel::WantedBeta() const {
    bool ok = false;
    const double value = beta->text().trimmed().toDouble(&ok);
    if (!ok || !(value > 0) || !std::isfinite(value)) return std::nullopt;
    return value;
}

void LinearityPanel::UpdatePlan() {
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
    if (!ReadCodes().valid) {
        view.Show(std::string("the codes to analyse must be LO:HI, two whole codes with LO at most HI"),
                  count, options.line);
        Redraw();
        return;
    }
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
