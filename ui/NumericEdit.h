#pragma once

#include <QLineEdit>
#include <cstdint>

namespace tz4870 {

// What the integer and the floating-point field share: when the entry is
// checked (leaving the field, Tab, Enter) and how a correction is shown.
// Enter is consumed by the field, so that it checks the entry instead of
// pressing the dialog's default button.
class NumericEdit : public QLineEdit {
    Q_OBJECT

  public:
    // Checks the text now, as leaving the field does. Owners that read the
    // text call it first, because a dialog can be confirmed by a shortcut
    // while the field still has the focus.
    virtual void Validate() = 0;

    // Only digits can be typed or pasted.
    void SetDigitsOnly(bool digitsOnly);

  protected:
    explicit NumericEdit(QWidget* parent);

    // Shows text that the control itself chose; the change notifications this
    // causes are ignored while `updating` is set.
    void ShowOwnText(const QString& text);
    // Shows `text` as the corrected entry and records it as the last good one.
    void ShowCorrection(const QString& text);
    // Brings the last good text back after an entry that is not a number.
    void RestoreLastGoodText();

    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

    bool updating = false;
    QString lastGoodText;
    std::uint32_t caretPosition = 0;
};

}  // namespace tz4870
