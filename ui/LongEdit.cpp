/*
 * Checks typed whole numbers and keeps value, text and an optional spin in step. Validate restores
 * the last good text, clamps, or moves to a power of two. OnTextUpdated calls it early only when
 * the spin's position differs from value; plain typing waits for a later Validate. While updating
 * is set, text changes are ignored and the next Validate just clears the flag.
 */
#include "ui/LongEdit.h"

#include <limits>

#include "ui/SpinControl.h"

namespace tz4870 {

LongEdit::LongEdit(QWidget* parent) : NumericEdit(parent) {
    connect(this, &QLineEdit::textChanged, this, &LongEdit::OnTextUpdated);
}

void LongEdit::SetRange(std::int32_t newMinimum, std::int32_t newMaximum) {
    minimum = newMinimum;
    maximum = newMaximum;
}

void LongEdit::SetPowersOfTwo(bool enable) {
    powersOfTwo = enable;
}

void LongEdit::SetSpinBuddy(SpinControl* spin) {
    spinBuddy = spin;
}

void LongEdit::SetValue(std::int32_t newValue) {
    value = newValue;
    lastGoodText = QString::number(newValue);
    ShowOwnText(lastGoodText);
}

std::optional<std::int32_t> LongEdit::Parse(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace()) ++i;
    if (i == text.size()) {
        // Empty text is 0, but blanks alone are no number.
        if (i == 0) return 0;
        return std::nullopt;
    }
    bool negative = false;
    if (text[i] == u'+' || text[i] == u'-') {
        negative = text[i] == u'-';
        ++i;
    }
    const qsizetype firstDigit = i;
    long long magnitude = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        magnitude = magnitude * 10 + (text[i].unicode() - u'0');
        // Stopping here keeps long digit strings from overflowing. The limit is one above the
        // largest int32, so that -2147483648 passes; the positive 2147483648 is caught below.
        if (magnitude > 1LL << 31) return std::nullopt;
    }
    if (i == firstDigit || i != text.size()) return std::nullopt;
    const long long number = negative ? -magnitude : magnitude;
    if (number > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    return static_cast<std::int32_t>(number);
}

void LongEdit::Validate() {
    if (updating) {
        updating = false;
        return;
    }
    const std::optional<std::int32_t> number = Parse(text());
    if (!number) {
        RestoreLastGoodText();
    } else if (*number > maximum || *number < minimum) {
        value = *number > maximum ? maximum : minimum;
        ShowCorrection(QString::number(value));
    } else if (powersOfTwo && !(*number > 0 && (*number & (*number - 1)) == 0)) {
        long long power = 1;
        while (power < *number) power *= 2;
        // power is now the next one up; an entry below the current value goes down instead. From
        // 64, 65 gives 128 and 63 gives 32.
        if (*number < value) power /= 2;
        // Only a range whose bounds are not powers of two needs these.
        if (power > maximum) power /= 2;
        // With a range of 100 to 200 and value 150, an entry of 110 gives 128, then 64, and is
        // brought back to 128 here.
        if (power < minimum) power *= 2;
        value = static_cast<std::int32_t>(power);
        ShowCorrection(QString::number(value));
    } else {
        value = *number;
        lastGoodText = text();
    }
    // The spin follows the accepted value, so that only its own steps, not
    // every key typed, count as a change to check at once.
    if (spinBuddy) spinBuddy->SetPos(value);
}

void LongEdit::OnTextUpdated() {
    if (updating) return;
    if (spinBuddy && spinBuddy->Pos() != value) Validate();
}

}  // namespace tz4870
