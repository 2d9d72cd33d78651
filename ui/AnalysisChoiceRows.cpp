/*
 * Builds a panel's input fields from an analysis descriptor and reads them back as the analysis's
 * arguments. The constructor walks the parameters once, giving each shown one a slot, a widget and
 * an entry in `rows`; reading, checking and looking up fields later all go through those entries.
 * One slot counter places both these fields and the ones a panel adds itself.
 */
#include "ui/AnalysisChoiceRows.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "rules/RequestRules.h"

namespace tz4870 {

namespace {

constexpr int kChoiceWidth = 100;
// Fixed, whatever the label leaves free: in a slot of 170 a label may take 58 pixels (170 - 2 -
// 110), its margin of 4 included, before the field runs into the next slot.
constexpr int kFieldWidth = 110;

// "line" of the "linearity" panel: linearityLine.
QString FieldName(const std::string& panel, const std::string& parameter) {
    QString name = QString::fromStdString(parameter);
    name.replace(0, 1, name.left(1).toUpper());
    return QString::fromStdString(panel) + name;
}

// Numbers get no row even when they have a label. RowsFor and the constructor both ask here, so
// the rows counted match the rows built.
bool ShownInPanel(const AnalysisParameter& parameter) {
    return !parameter.panelLabel.empty() && parameter.type != AnalysisParameter::Type::Number;
}

}  // namespace

int AnalysisChoiceRows::RowsFor(const AnalysisDescriptor& analysis, int ownSlots) {
    int slotsUsed = ownSlots;
    for (const AnalysisParameter& parameter : analysis.parameters) slotsUsed += ShownInPanel(parameter) ? 1 : 0;
    // Rounds up, so a half-filled row counts as a whole one: 3 slots give (3 + 2 - 1) / 2 = 2
    // rows, and 0 slots give none.
    return (slotsUsed + kSlotsPerRow - 1) / kSlotsPerRow;
}

AnalysisChoiceRows::AnalysisChoiceRows(const AnalysisDescriptor& analysis, QWidget& panel, int top,
                                       int rowHeight, std::function<void()> changed)
    : analysis(analysis), panel(panel), top(top), rowHeight(rowHeight) {
    for (const AnalysisParameter& parameter : analysis.parameters) {
        if (!ShownInPanel(parameter)) continue;
        const QRect slot = NextSlot(parameter.panelLabel.c_str());
        // Keeps a pointer into the descriptor's own list, so the descriptor must outlive this
        // object and its parameters must not move.
        Row row{&parameter};
        if (parameter.type == AnalysisParameter::Type::Choice) {
            // The panel is the parent and deletes the widgets; the row only borrows them.
            row.choice = new QComboBox(&panel);
            for (const char* name : parameter.choice->names) row.choice->addItem(QString::fromUtf8(name));
            row.choice->setGeometry(slot.x(), slot.y(), kChoiceWidth, slot.height());
            // Connected after the list is filled, because adding the first name to an empty list
            // already changes its current index and would call `changed` during construction.
            QObject::connect(row.choice, &QComboBox::currentIndexChanged, &panel, changed);
        } else {
            row.field = new QLineEdit(&panel);
            row.field->setPlaceholderText(QStringLiteral("all, or LO:HI"));
            row.field->setGeometry(slot.x(), slot.y(), kFieldWidth, slot.height());
            QObject::connect(row.field, &QLineEdit::editingFinished, &panel, changed);
        }
        QWidget* widget = row.choice ? static_cast<QWidget*>(row.choice) : row.field;
        widget->setObjectName(FieldName(analysis.objectName, parameter.cliName));
        if (!parameter.panelToolTip.empty())
            widget->setToolTip(QString::fromStdString(parameter.panelToolTip));
        rows.push_back(row);
    }
}

// Slots fill from left to right, then down: the second (slotsUsed 1) lies at x 170 in the first
// row, the third at x 0, one rowHeight lower. The rectangle returned starts after the measured
// label.
QRect AnalysisChoiceRows::NextSlot(const char* label) {
    const int x = (slotsUsed % kSlotsPerRow) * kSlotWidth;
    const int y = top + (slotsUsed / kSlotsPerRow) * rowHeight;
    ++slotsUsed;
    auto* text = new QLabel(QString::fromUtf8(label), &panel);
    const int labelWidth = text->fontMetrics().horizontalAdvance(text->text()) + 4;
    text->setGeometry(x, y + 3, labelWidth, 20);
    return QRect(x + labelWidth + 2, y + 2, kSlotWidth - labelWidth - 12, 22);
}

QRect AnalysisChoiceRows::AddSlot(const char* label) {
    return NextSlot(label);
}

namespace {

// A window of codes as its field holds it: nothing for all of them.
std::optional<std::pair<std::int32_t, std::int32_t>> CodesIn(const QLineEdit& field, bool& valid) {
    // A user may space the numbers out: " -100 : 250 ".
    const QString text = field.text().simplified().remove(QLatin1Char(' '));
    // Nothing is returned both for all codes and for a bad range; `valid` alone tells them apart.
    valid = true;
    if (text.isEmpty() || text == QStringLiteral("all")) return std::nullopt;
    auto range = rules::ParseCodeRange(text.toStdString());
    valid = range.has_value();
    return range;
}

}  // namespace

AnalysisArguments AnalysisChoiceRows::Arguments() const {
    // Starts from the analysis's own arguments, so a window field that is empty, says "all" or
    // cannot be read leaves what they hold. Callers must ask Refused() to notice the last case.
    AnalysisArguments arguments = analysis.Arguments();
    for (const Row& row : rows) {
        if (row.choice) {
            arguments.SetChoice(row.parameter->cliName, row.choice->currentText().toStdString());
        } else {
            bool valid = true;
            if (const auto range = CodesIn(*row.field, valid))
                arguments.SetCodeRange(row.parameter->cliName, range->first, range->second);
        }
    }
    return arguments;
}

std::string AnalysisChoiceRows::Refused() const {
    // Stops at the first bad field, in the order of the rows.
    for (const Row& row : rows) {
        bool valid = true;
        if (row.field) CodesIn(*row.field, valid);
        if (!valid) return "the codes to analyse must be " + row.parameter->Needs();
    }
    return {};
}

// Null for a parameter without a row, and also for one whose row is a text field. The name is the
// parameter's cliName, not its label.
QComboBox* AnalysisChoiceRows::Choice(const std::string& parameter) const {
    for (const Row& row : rows) {
        if (row.parameter->cliName == parameter) return row.choice;
    }
    return nullptr;
}

QLineEdit* AnalysisChoiceRows::Field(const std::string& parameter) const {
    for (const Row& row : rows) {
        if (row.parameter->cliName == parameter) return row.field;
    }
    return nullptr;
}

}  // namespace tz4870
