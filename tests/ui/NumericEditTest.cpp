/*
 * Checks how the whole-number and decimal entry fields turn typed text into a value. Text stays
 * unchecked while it is being typed; Enter, Tab or loss of focus then parses it, holds it to the
 * range and either leaves the text as typed or replaces it. Text that does not parse brings back
 * the last value, while a number outside the range goes to the nearer bound. Values set by the
 * program skip this check. A small host dialog supplies a default button and a second field, so
 * that key handling and focus changes can be seen from outside.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "ui/CDoubleEdit.h"
#include "ui/LongEdit.h"

namespace tz4870 {

namespace {

// A dialog with a default button, the field under test and a second field to
// move the focus to.
class FieldHost : public QDialog {
  public:
    template <typename Edit>
    Edit* Add() {
        // The dialog is the parent and deletes the field, so tests keep a plain pointer that is
        // valid as long as the host. Each call puts its field at the top of the layout.
        auto* edit = new Edit(this);
        layout.insertWidget(0, edit);
        return edit;
    }

    FieldHost() {
        // An Enter that got past the field would press this button and accept the dialog, which is
        // what the Enter test looks for.
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        layout.addWidget(other);
        layout.addWidget(ok);
    }

    // Focus changes are delivered only to an active window, so tests that rely on hasFocus call
    // this first. It returns void because ASSERT_TRUE cannot be used in a function that returns a
    // value.
    void ShowActive() {
        show();
        activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(this));
    }

    // The two widgets are children of the dialog and are deleted by its base destructor, after the
    // layout member has gone.
    QVBoxLayout layout{this};
    QLineEdit* other = new QLineEdit(this);
    QPushButton* ok = new QPushButton(QStringLiteral("OK"), this);
};

// The start value matters twice: it comes back when the text does not parse, and with powers of
// two it decides which way an entry is rounded. The shown text is kept apart from the value
// because an accepted entry is not reformatted.
struct LongCase {
    const char* name;
    std::int32_t minimum;
    std::int32_t maximum;
    bool powersOfTwo;
    std::int32_t start;
    const char* typed;
    std::int32_t value;
    const char* shown;
};

TEST(LongEdit, EntryIsHeldInRange) {
    // With powers of two the entry moves on in the direction of the change: from 64, 65 rises to
    // 128 and 63 falls to 32, where rounding to the nearest would give 64 for both. From 256, 290
    // would rise to 512, which is past 300, so 256 stays. The entry 4294967396 is 2^32 + 100 and
    // would wrap to a valid 100 if it were cut to 32 bits; getting 1000 back shows that it is
    // refused.
    const LongCase cases[] = {
        {"power above", 2, 256, true, 64, "100", 128, "128"},
        {"power below", 2, 256, true, 64, "50", 32, "32"},
        {"power kept", 2, 256, true, 64, "64", 64, "64"},
        {"power over maximum", 2, 256, true, 64, "300", 256, "256"},
        {"power under minimum", 2, 256, true, 64, "1", 2, "2"},
        {"one step up doubles", 2, 256, true, 64, "65", 128, "128"},
        {"one step down halves", 2, 256, true, 64, "63", 32, "32"},
        {"just above the minimum, falling", 2, 256, true, 64, "3", 2, "2"},
        {"maximum not a power of two", 2, 300, true, 256, "290", 256, "256"},
        {"below range", 100, 30000, false, 1000, "50", 100, "100"},
        {"above range", 100, 30000, false, 1000, "30001", 30000, "30000"},
        {"letters after digits", 100, 30000, false, 1000, "12a", 1000, "1000"},
        {"accepted as typed", 100, 30000, false, 1000, " +500", 500, " +500"},
        {"sign alone", 100, 30000, false, 1000, "-", 1000, "1000"},
        {"blanks alone", 100, 30000, false, 1000, "  ", 1000, "1000"},
        {"trailing blank", 100, 30000, false, 1000, "500 ", 1000, "1000"},
        {"beyond 32 bits", 100, 30000, false, 1000, "4294967396", 1000, "1000"},
        {"empty is zero, clamped", 100, 30000, false, 1000, "", 100, "100"},
        {"empty is zero, allowed", 0, 60, false, 40, "", 0, ""},
        {"negative clamped", -16384, 16384, false, 0, "-20000", -16384, "-16384"},
        {"negative accepted", -16384, 16384, false, 0, "-5", -5, "-5"},
        {"lowest 32-bit number", INT32_MIN, 0, false, 0, "-2147483648", INT32_MIN, "-2147483648"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FieldHost host;
        auto* edit = host.Add<LongEdit>();
        edit->SetRange(c.minimum, c.maximum);
        edit->SetPowersOfTwo(c.powersOfTwo);
        edit->SetValue(c.start);
        // Setting the text does not check it; the Return key on the next line does.
        edit->setText(QString::fromLatin1(c.typed));
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(edit->Value(), c.value);
        EXPECT_EQ(edit->text().toStdString(), c.shown);
    }
}

struct DoubleCase {
    const char* name;
    const char* typed;
    double value;
    const char* shown;
};

TEST(CDoubleEdit, EntryIsHeldInRange) {
    // Clamped entries are rewritten with six decimals, while a refused entry brings back 4.096 in
    // its short form. Infinity parses and is clamped to 10.5, but 1e400 is too large for a double
    // and is refused, as is nan, which no comparison with the bounds could place.
    const DoubleCase cases[] = {
        {"above", "11", 10.5, "10.500000"},
        {"below", "-1", 0.0, "0.000000"},
        {"inside", "5", 5.0, "5"},
        {"comma is not a decimal point", "4,1", 4.096, "4.096"},
        {"exponent", "2.5e0", 2.5, "2.5e0"},
        {"leading blanks and sign", "  +3", 3.0, "  +3"},
        {"not a number", "nan", 4.096, "4.096"},
        {"overflow", "1e400", 4.096, "4.096"},
        {"two signs", "+-3", 4.096, "4.096"},
        {"infinity is above", "inf", 10.5, "10.500000"},
        {"empty is zero", "", 0.0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FieldHost host;
        auto* edit = host.Add<CDoubleEdit>();
        edit->SetRange(0.0, 10.5);
        edit->SetValue(4.096);
        edit->setText(QString::fromLatin1(c.typed));
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_DOUBLE_EQ(edit->Value(), c.value);
        EXPECT_EQ(edit->text().toStdString(), c.shown);
    }
}

TEST(CDoubleEdit, ProgramValueShowsShortestForm) {
    CDoubleEdit edit;
    edit.SetRange(0.0, 10.5);
    const struct {
        double value;
        const char* shown;
    } cases[] = {{4.096, "4.096"}, {10.5, "10.5"}, {2.5e-7, "2.5e-07"}, {0.0, "0"}};
    for (const auto& c : cases) {
        edit.SetValue(c.value);
        EXPECT_EQ(edit.text().toStdString(), c.shown);
    }
}

// Every way of leaving or confirming the field checks it, and Enter stays in
// the field instead of pressing the dialog's default button.
TEST(LongEdit, TabEnterAndFocusLossValidate) {
    enum class Leave { Tab, Enter, FocusLoss };
    for (const Leave how : {Leave::Tab, Leave::Enter, Leave::FocusLoss}) {
        SCOPED_TRACE(static_cast<int>(how));
        FieldHost host;
        auto* edit = host.Add<LongEdit>();
        edit->SetRange(100, 30000);
        edit->SetValue(1000);
        host.ShowActive();
        edit->setFocus();
        // With everything selected, the typed digits replace 1000 instead of being added to it.
        // Both 5 and 50 lie below the minimum, so a check after each key would show up in the next
        // expectation.
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("50"));
        EXPECT_EQ(edit->Value(), 1000) << "checked before leaving";
        switch (how) {
            case Leave::Tab:
                QTest::keyClick(edit, Qt::Key_Tab);
                EXPECT_FALSE(edit->hasFocus());
                break;
            case Leave::Enter:
                QTest::keyClick(edit, Qt::Key_Return);
                // The field consumes Enter: the dialog neither closes nor gets an Accepted result.
                EXPECT_TRUE(host.isVisible());
                EXPECT_NE(host.result(), QDialog::Accepted);
                break;
            case Leave::FocusLoss:
                host.other->setFocus();
                break;
        }
        EXPECT_EQ(edit->Value(), 100);
        EXPECT_EQ(edit->text(), QStringLiteral("100"));
    }
}

// The field's context menu takes the focus for a moment; the entry goes on.
TEST(LongEdit, ContextMenuDoesNotEndTheEntry) {
    FieldHost host;
    auto* edit = host.Add<LongEdit>();
    edit->SetRange(100, 30000);
    edit->SetValue(1000);
    edit->setText(QStringLiteral("5"));
    // The events are sent directly, so that the focus reason is the one thing that differs. The
    // popup reason leaves the 5 alone; the mouse reason ends the entry and raises it to 100.
    QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(edit, &popup);
    EXPECT_EQ(edit->text(), QStringLiteral("5"));
    QFocusEvent leave(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(edit, &leave);
    EXPECT_EQ(edit->text(), QStringLiteral("100"));
}

TEST(LongEdit, CorrectionPutsCaretAtStart) {
    FieldHost host;
    auto* edit = host.Add<LongEdit>();
    edit->SetRange(100, 30000);
    edit->SetValue(1000);
    edit->setText(QStringLiteral("12a"));
    QTest::keyClick(edit, Qt::Key_Return);
    // Setting the text leaves the caret at the end, so position 0 can come only from the
    // correction.
    EXPECT_EQ(edit->cursorPosition(), 0);
}

TEST(LongEdit, ProgramValueIsNotCheckedButTheNextEntryIs) {
    FieldHost host;
    auto* edit = host.Add<LongEdit>();
    edit->SetRange(100, 30000);
    // 5 is below the minimum of 100 and still stands, as a value and as the text that comes back
    // after the unreadable x. Only an entry that parses, such as 40000, is clamped.
    edit->SetValue(5);
    EXPECT_EQ(edit->Value(), 5);
    EXPECT_EQ(edit->text(), QStringLiteral("5"));
    edit->setText(QStringLiteral("x"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(edit->text(), QStringLiteral("5"));
    edit->setText(QStringLiteral("40000"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(edit->Value(), 30000);
}

TEST(LongEdit, DigitsOnlyRefusesOtherKeys) {
    FieldHost host;
    auto* edit = host.Add<LongEdit>();
    edit->SetRange(0, 5000000);
    edit->SetDigitsOnly(true);
    edit->clear();
    // Refused keys are dropped one by one and the keys after them still count, so the minus and
    // the letter vanish and 123 remains.
    QTest::keyClicks(edit, QStringLiteral("1-2a3"));
    EXPECT_EQ(edit->text(), QStringLiteral("123"));
}

TEST(NumberParsing, LongMatchesBase10Conversion) {
    // The largest 32-bit number parses and the next one gives no value. Leading white space is
    // allowed, a hexadecimal prefix is not, and neither are full-width digits, although Unicode
    // classes them as decimal digits.
    EXPECT_EQ(LongEdit::Parse(QStringLiteral("2147483647")), INT32_MAX);
    EXPECT_EQ(LongEdit::Parse(QStringLiteral("2147483648")), std::nullopt);
    EXPECT_EQ(LongEdit::Parse(QStringLiteral("\t 7")), 7);
    EXPECT_EQ(LongEdit::Parse(QStringLiteral("0x10")), std::nullopt);
    EXPECT_EQ(LongEdit::Parse(QStringLiteral("１２")), std::nullopt);
}

}  // namespace

}  // namespace tz4870
