/*
 * Checks the options dialog through its controls, which are looked up by control id. Public
 * members of the dialog hold the settings: showing it copies them into the controls, OK checks the
 * fields and copies them back, and Cancel leaves them alone. A test therefore sets members before
 * Open and reads them after the click that closes the dialog. The spins and their edit fields have
 * to agree, and typed counts follow the same rule as the number fields, checked on leaving or on
 * OK and not after each key.
 */
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include "ui/COptionsDlg.h"
#include "ui/ControlId.h"
#include "ui/LongEdit.h"
#include "ui/SpinControl.h"
#include "tests/ui/ClippedTexts.h"

namespace tz4870 {

namespace {

// Each test gets a new dialog with its default settings, which several tests rely on: volts, 64
// RMS samples and 1000 displayed samples.
class OptionsDlgTest : public testing::Test {
  protected:
    // Showing the dialog is what loads the settings into the controls. The wait matters for tests
    // that move the focus, as focus goes only to an active window.
    void Open() {
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
    LongEdit* RmsEdit() { return FindControl<LongEdit>(&dialog, COptionsDlg::kRmsCountId); }
    LongEdit* SamplesEdit() { return FindControl<LongEdit>(&dialog, COptionsDlg::kSampleCountId); }
    LongEdit* ReadAheadEdit() { return FindControl<LongEdit>(&dialog, COptionsDlg::kReadAheadId); }
    SpinControl* Spin(int id) { return FindControl<SpinControl>(&dialog, id); }
    // Id 1 is OK and id 2 is Cancel, as the list of controls below shows.
    void Click(int id) { QTest::mouseClick(FindControl<QAbstractButton>(&dialog, id), Qt::LeftButton); }

    COptionsDlg dialog;
};

TEST_F(OptionsDlgTest, ControlsInTemplateOrder) {
    QStringList shown;
    // Children are listed in the order of their creation, so the expected string fixes that order
    // along with ids and texts. Layouts and other objects that are not widgets are skipped; edits
    // and spins have no caption and end in a bare colon.
    for (QObject* child : dialog.children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget) continue;
        QString text;
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) text = button->text();
        if (auto* label = qobject_cast<QLabel*>(widget)) text = label->text();
        if (auto* group = qobject_cast<QGroupBox*>(widget)) text = group->title();
        shown << QStringLiteral("%1:%2").arg(ControlIdOf(widget)).arg(text);
    }
    EXPECT_EQ(shown.join(QLatin1Char('|')).toStdString(),
              "1:OK|2:Cancel|0:# Samps RMS Noise Calc|1004:|1005:|0:# Samps Displayed|1006:|1007:|"
              "0:Display Units|1008:Volts (nominal)|1009:ADC Counts|1010:PPM|0:Read-ahead (commands)|1045:");
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Options"));
    // An empty result means that no caption is cut off at the dialog's size.
    EXPECT_EQ(ClippedTexts(dialog), "");
}

TEST_F(OptionsDlgTest, OpeningShowsTheSettings) {
    dialog.unitsChoice = COptionsDlg::kPpmId;
    dialog.rmsSamples = 16;
    dialog.sampleCount = 2500;
    Open();
    EXPECT_TRUE(FindControl<QRadioButton>(&dialog, COptionsDlg::kPpmId)->isChecked());
    EXPECT_FALSE(FindControl<QRadioButton>(&dialog, COptionsDlg::kVoltsId)->isChecked());
    EXPECT_EQ(RmsEdit()->text(), QStringLiteral("16"));
    EXPECT_EQ(SamplesEdit()->text(), QStringLiteral("2500"));
    // The spins hold a position of their own, which has to be loaded too; otherwise the first
    // arrow click would step from a stale number.
    EXPECT_EQ(Spin(COptionsDlg::kRmsSpinId)->Pos(), 16);
    EXPECT_EQ(Spin(COptionsDlg::kSamplesSpinId)->Pos(), 2500);
}

TEST_F(OptionsDlgTest, RmsSpinDoublesAndHalves) {
    const struct {
        std::int32_t start;
        bool up;
        // At either end of the range the arrow leaves the value alone: 256 does not go up and 2
        // does not go down.
        const char* shown;
    } cases[] = {{64, true, "128"}, {64, false, "32"}, {128, true, "256"}, {256, true, "256"},
                 {2, false, "2"},   {4, false, "2"},   {2, true, "4"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        dialog.rmsSamples = c.start;
        // The dialog is still open from the previous case. Hiding it first makes Open show it
        // again and so load the new start value.
        dialog.hide();
        Open();
        SpinControl* spin = Spin(COptionsDlg::kRmsSpinId);
        QTest::mouseClick(c.up ? spin->UpArrow() : spin->DownArrow(), Qt::LeftButton);
        EXPECT_EQ(RmsEdit()->text().toStdString(), c.shown);
        // A step has to change the checked value along with the text, without waiting for the
        // field to be left.
        EXPECT_EQ(RmsEdit()->Value(), RmsEdit()->text().toInt());
    }
}

TEST_F(OptionsDlgTest, ArrowKeysStepLikeTheSpin) {
    Open();
    RmsEdit()->setFocus();
    // Starting from the default 64, two steps up give 128 and 256, and one down gives 128 again.
    QTest::keyClick(RmsEdit(), Qt::Key_Up);
    QTest::keyClick(RmsEdit(), Qt::Key_Up);
    EXPECT_EQ(RmsEdit()->text(), QStringLiteral("256"));
    QTest::keyClick(RmsEdit(), Qt::Key_Down);
    EXPECT_EQ(RmsEdit()->text(), QStringLiteral("128"));
}

TEST_F(OptionsDlgTest, SamplesSpinStepsByOneWithinRange) {
    const struct {
        std::int32_t start;
        bool up;
        const char* shown;
    } cases[] = {{1000, true, "1001"}, {1000, false, "999"}, {30000, true, "30000"}, {100, false, "100"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        dialog.sampleCount = c.start;
        dialog.hide();
        Open();
        SpinControl* spin = Spin(COptionsDlg::kSamplesSpinId);
        QTest::mouseClick(c.up ? spin->UpArrow() : spin->DownArrow(), Qt::LeftButton);
        EXPECT_EQ(SamplesEdit()->text().toStdString(), c.shown);
    }
}

// Typing a value digit by digit must not be corrected after each key, even
// after the spin has been used.
TEST_F(OptionsDlgTest, TypedRmsCountIsCheckedOnlyOnLeaving) {
    Open();
    QTest::mouseClick(Spin(COptionsDlg::kRmsSpinId)->UpArrow(), Qt::LeftButton);
    RmsEdit()->setFocus();
    RmsEdit()->selectAll();
    // After the first key the field holds 1, below the minimum of 2. A check at that point would
    // rewrite the text before the 6 arrived.
    QTest::keyClicks(RmsEdit(), QStringLiteral("16"));
    EXPECT_EQ(RmsEdit()->text(), QStringLiteral("16"));
    QTest::keyClick(RmsEdit(), Qt::Key_Return);
    EXPECT_EQ(RmsEdit()->Value(), 16);
}

TEST_F(OptionsDlgTest, OkTakesTheChoices) {
    Open();
    Click(COptionsDlg::kCountsId);
    QTest::mouseClick(Spin(COptionsDlg::kRmsSpinId)->UpArrow(), Qt::LeftButton);
    SamplesEdit()->setFocus();
    SamplesEdit()->selectAll();
    QTest::keyClicks(SamplesEdit(), QStringLiteral("5000"));
    Click(1);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.unitsChoice, COptionsDlg::kCountsId);
    EXPECT_EQ(dialog.rmsSamples, 128);
    EXPECT_EQ(dialog.sampleCount, 5000);
}

// A shortcut or a scripted click can confirm while a field still has the
// focus and an unchecked entry.
TEST_F(OptionsDlgTest, OkChecksFieldsThatStillHaveTheFocus) {
    Open();
    SamplesEdit()->setFocus();
    // Neither setText nor click() moves the focus, so no focus loss checks these entries and OK
    // has to do it. 50 is raised to the minimum 100, and 100, rising from 64, becomes 128.
    SamplesEdit()->setText(QStringLiteral("50"));
    RmsEdit()->setText(QStringLiteral("100"));
    FindControl<QPushButton>(&dialog, 1)->click();
    EXPECT_EQ(dialog.sampleCount, 100);
    EXPECT_EQ(dialog.rmsSamples, 128);
}

TEST_F(OptionsDlgTest, CancelKeepsSettingsAndReopeningShowsThem) {
    Open();
    Click(COptionsDlg::kPpmId);
    SamplesEdit()->setText(QStringLiteral("5000"));
    // Return makes 5000 the field's accepted value without closing the dialog. It must still not
    // reach the setting, because Cancel follows.
    QTest::keyClick(SamplesEdit(), Qt::Key_Return);
    Click(2);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(dialog.unitsChoice, COptionsDlg::kVoltsId);
    EXPECT_EQ(dialog.sampleCount, 1000);
    // Reopening reads the settings again, so the cancelled 5000 and the PPM choice are gone.
    Open();
    EXPECT_EQ(SamplesEdit()->text(), QStringLiteral("1000"));
    EXPECT_TRUE(FindControl<QRadioButton>(&dialog, COptionsDlg::kVoltsId)->isChecked());
}

// The read-ahead field sits under the two counts, and OK and Cancel below it.
TEST_F(OptionsDlgTest, ReadAheadRowLiesBetweenTheCountsAndTheButtons) {
    // Both rectangles are relative to the dialog and can be compared directly. bottom() is the
    // last row inside a rectangle, so a strictly greater top means that the rows do not overlap.
    const QRect samples = SamplesEdit()->geometry();
    const QRect readAhead = ReadAheadEdit()->geometry();
    EXPECT_GT(readAhead.top(), samples.bottom());
    EXPECT_EQ(readAhead.left(), samples.left());
    for (const int id : {1, 2}) {
        const QRect button = FindControl<QPushButton>(&dialog, id)->geometry();
        EXPECT_GT(button.top(), readAhead.bottom()) << id;
        EXPECT_LE(button.bottom(), dialog.height()) << id;
    }
}

// Validated like the counts: an entry outside 1 to 64 becomes the nearer
// bound when OK takes it; Cancel keeps the value as it was.
TEST_F(OptionsDlgTest, ReadAheadIsTakenWithinItsRangeOnOkAndKeptOnCancel) {
    const struct {
        const char* typed;
        int button;
        std::int32_t kept;
    } cases[] = {{"8", 1, 8}, {"0", 1, 1}, {"65", 1, 64}, {"64", 1, 64}, {"1", 1, 1}, {"32", 2, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.button == 1 ? " OK" : " Cancel"));
        dialog.readAhead = 4;
        dialog.hide();
        Open();
        EXPECT_EQ(ReadAheadEdit()->text(), QStringLiteral("4"));
        ReadAheadEdit()->setFocus();
        ReadAheadEdit()->selectAll();
        QTest::keyClicks(ReadAheadEdit(), QString::fromLatin1(c.typed));
        Click(c.button);
        EXPECT_EQ(dialog.readAhead, c.kept);
    }
}

TEST_F(OptionsDlgTest, ReadAheadTakesDigitsOnly) {
    Open();
    ReadAheadEdit()->setFocus();
    ReadAheadEdit()->selectAll();
    // The minus and the letter are refused as they are typed, which leaves 12, a number within the
    // range.
    QTest::keyClicks(ReadAheadEdit(), QStringLiteral("-1x2"));
    EXPECT_EQ(ReadAheadEdit()->text(), QStringLiteral("12"));
}

TEST_F(OptionsDlgTest, UnknownUnitsChecksNothingAndOkKeepsThem) {
    // 7 is the id of none of the three unit buttons. With nothing checked, OK has no choice to
    // take and must leave the setting as it was instead of falling back to a default.
    dialog.unitsChoice = 7;
    Open();
    for (int id : {COptionsDlg::kVoltsId, COptionsDlg::kCountsId, COptionsDlg::kPpmId}) EXPECT_FALSE(FindControl<QRadioButton>(&dialog, id)->isChecked());
    Click(1);
    EXPECT_EQ(dialog.unitsChoice, 7);
}

}  // namespace

}  // namespace tz4870
