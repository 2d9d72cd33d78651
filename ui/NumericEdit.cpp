#include "ui/NumericEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <algorithm>

namespace tz4870 {

NumericEdit::NumericEdit(QWidget* parent) : QLineEdit(parent) {}

void NumericEdit::SetDigitsOnly(bool digitsOnly) {
    if (digitsOnly) {
        setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
    } else {
        setValidator(nullptr);
    }
}

void NumericEdit::ShowOwnText(const QString& text) {
    // The flag covers exactly the notifications of this one change; left set,
    // it would swallow the check of the user's next entry.
    updating = true;
    setText(text);
    updating = false;
}

void NumericEdit::ShowCorrection(const QString& text) {
    lastGoodText = text;
    RestoreLastGoodText();
}

void NumericEdit::RestoreLastGoodText() {
    ShowOwnText(lastGoodText);
    const auto length = static_cast<std::uint32_t>(lastGoodText.size());
    setCursorPosition(static_cast<int>(std::min(caretPosition, length)));
}

bool NumericEdit::event(QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) Validate();
    }
    return QLineEdit::event(event);
}

void NumericEdit::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter) Validate();
    QLineEdit::keyPressEvent(event);
    if (enter) event->accept();
}

void NumericEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // The field's own context menu (to paste, say) does not end the entry.
    if (event->reason() != Qt::PopupFocusReason) Validate();
}

}  // namespace tz4870
