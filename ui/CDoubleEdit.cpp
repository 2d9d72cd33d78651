/*
 * Turns typed text into a double and holds it within the range. Validate reads the text through
 * Parse, then restores the last good text, clamps to the nearer bound or accepts the entry;
 * SetValue skips these checks. With updating set, Validate only clears the flag and leaves the
 * text unread.
 */
#include "ui/CDoubleEdit.h"

#include <charconv>
#include <cmath>
#include <string>

namespace tz4870 {

CDoubleEdit::CDoubleEdit(QWidget* parent) : NumericEdit(parent) {}

void CDoubleEdit::SetRange(double newMinimum, double newMaximum) {
    minimum = newMinimum;
    maximum = newMaximum;
}

void CDoubleEdit::SetValue(double newValue) {
    value = newValue;
    lastGoodText = QString::asprintf("%g", newValue);
    ShowOwnText(lastGoodText);
}

std::optional<double> CDoubleEdit::Parse(const QString& text) {
    qsizetype start = 0;
    while (start < text.size() && text[start].isSpace()) ++start;
    // Only a truly empty text counts as 0; blanks alone fail in from_chars.
    if (text.isEmpty()) return 0.0;
    const QString rest = text.mid(start);
    // Non-ASCII characters can never be part of a number; they stay as
    // left-over characters.
    std::string ascii;
    for (const QChar c : rest) ascii.push_back(c.unicode() < 0x80 ? static_cast<char>(c.unicode()) : '\x7f');
    const char* first = ascii.data();
    const char* last = ascii.data() + ascii.size();
    if (first != last && *first == '+') {
        ++first;
        // from_chars takes a minus but no plus, so the plus is skipped by hand; without this test
        // "+-5" would pass as -5.
        if (first != last && *first == '-') return std::nullopt;
    }
    double number = 0.0;
    const auto [end, error] = std::from_chars(first, last, number);
    // NaN compares false with both bounds and would slip through the range check in Validate.
    if (error != std::errc() || end != last || std::isnan(number)) return std::nullopt;
    return number;
}

void CDoubleEdit::Validate() {
    if (updating) {
        updating = false;
        return;
    }
    const std::optional<double> number = Parse(text());
    if (!number) {
        RestoreLastGoodText();
    } else if (*number > maximum || *number < minimum) {
        value = *number > maximum ? maximum : minimum;
        ShowCorrection(QString::asprintf("%f", value));
    } else {
        value = *number;
        lastGoodText = text();
    }
}

}  // namespace tz4870
