/*
 * Drives CColorsDlg with mouse clicks and checks its public colours, its swatches and which
 * controls are enabled. Most tests share a fixture that puts four colours into the dialog, shows
 * it, and reads the result back as a Scheme. A ScriptedShell supplies the colour picker's answers
 * and runs the modal dialog, so answers have to be queued before the click or call that uses them.
 * The last test goes through EditColors, where the colours belong to the caller.
 */
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "ui/ColorSwatch.h"
#include "ui/ControlId.h"
#include "platform/shell/ScriptedShell.h"
#include "ui/CColorsDlg.h"
#include "tests/ui/ClippedTexts.h"

namespace tz4870 {

namespace {

using Scheme = CColorsDlg::Scheme;

class ColorsDlgTest : public testing::Test {
  protected:
    // The colours go in before show(), because the tests expect the opened dialog to have its
    // radio button and swatches already matching them.
    void Open(const Scheme& colors) {
        dialog.backColor = colors.back;
        dialog.axesColor = colors.axes;
        dialog.plotColor = colors.plot;
        dialog.printColor = colors.print;
        dialog.show();
    }
    QRadioButton* Radio(int id) { return FindControl<QRadioButton>(&dialog, id); }
    void Click(int id) { QTest::mouseClick(FindControl<QAbstractButton>(&dialog, id), Qt::LeftButton); }
    // The four colour buttons are expected to switch together. A mix of one to three enabled fails
    // the expectation here and then counts as disabled.
    bool ColorButtonsEnabled() {
        int enabled = 0;
        for (int id : CColorsDlg::kColorButtonIds) enabled += FindControl<QPushButton>(&dialog, id)->isEnabled();
        EXPECT_TRUE(enabled == 0 || enabled == 4);
        return enabled == 4;
    }
    // What the swatches show, as a scheme.
    Scheme Swatches() {
        // The Scheme is built by position, so kSwatchIds has to list the swatches as back, axes,
        // plot, print.
        Color shown[4];
        for (int i = 0; i < 4; ++i) {
            const QColor c = FindControl<ColorSwatch>(&dialog, CColorsDlg::kSwatchIds[i])->Brush().color();
            shown[i] = Color(c.red(), c.green(), c.blue());
        }
        return {shown[0], shown[1], shown[2], shown[3]};
    }

    // Declared before the dialog, which is constructed with it. Members are destroyed in reverse
    // order, so the shell also outlives the dialog.
    ScriptedShell shell;
    CColorsDlg dialog{shell};
};

// Compares colour by colour, so that a failure names the one that differs.
void ExpectScheme(const Scheme& actual, const Scheme& expected) {
    EXPECT_EQ(actual.back, expected.back);
    EXPECT_EQ(actual.axes, expected.axes);
    EXPECT_EQ(actual.plot, expected.plot);
    EXPECT_EQ(actual.print, expected.print);
}

// QObject lists children in the order they were added, so the joined string pins the order as well
// as ids and texts. Widgets that are not buttons appear with an empty text, as in "1035:".
TEST_F(ColorsDlgTest, ControlsInTemplateOrder) {
    QStringList shown;
    for (QObject* child : dialog.children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget) continue;
        const auto* button = qobject_cast<QAbstractButton*>(widget);
        shown << QStringLiteral("%1:%2").arg(ControlIdOf(widget)).arg(button ? button->text() : QString());
    }
    EXPECT_EQ(shown.join(QLatin1Char('|')).toStdString(),
              "1032:Default Color Scheme|1033:Light Color Scheme|1034:Custom Color Scheme|1035:|1023:|"
              "1016:Background|1024:|1018:Axes|1027:|1021:Data|1030:|1022:Data (Printing)|1:OK|2:Cancel");
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Choose Color Scheme"));
    EXPECT_EQ(ClippedTexts(dialog), "");
}

// A preset is recognised only when all four colours match. The last row differs from the default
// scheme by one step of blue in the print colour, 97 instead of 96, and already counts as custom.
TEST_F(ColorsDlgTest, SchemeIsRecognisedFromTheColours) {
    const Color grey(192, 192, 192);
    const struct {
        const char* name;
        Scheme colors;
        int checked;
    } cases[] = {
        {"default", CColorsDlg::kDefaultScheme, CColorsDlg::kDefaultSchemeId},
        {"light", CColorsDlg::kLightScheme, CColorsDlg::kLightSchemeId},
        {"light background, other axes", {grey, Color(0, 0, 1), Color(0, 32, 96), Color(0, 32, 96)}, CColorsDlg::kCustomSchemeId},
        {"light background, default rest",
         {grey, Color(128, 128, 128), Color(0, 255, 255), Color(0, 32, 96)},
         CColorsDlg::kCustomSchemeId},
        {"print colour alone differs",
         {Color(0, 0, 0), Color(128, 128, 128), Color(0, 255, 255), Color(0, 32, 97)},
         CColorsDlg::kCustomSchemeId},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one dialog. Hiding it first makes the next show() a fresh opening with
        // the new colours.
        dialog.hide();
        Open(c.colors);
        for (int id : {CColorsDlg::kDefaultSchemeId, CColorsDlg::kLightSchemeId, CColorsDlg::kCustomSchemeId}) EXPECT_EQ(Radio(id)->isChecked(), id == c.checked);
        EXPECT_EQ(ColorButtonsEnabled(), c.checked == CColorsDlg::kCustomSchemeId);
        ExpectScheme(Swatches(), c.colors);
    }
}

// Choosing custom changes no colour: it enables the buttons and leaves the light scheme as the
// starting point.
TEST_F(ColorsDlgTest, LightThenCustomStartsFromLight) {
    Open(CColorsDlg::kDefaultScheme);
    Click(CColorsDlg::kLightSchemeId);
    EXPECT_FALSE(ColorButtonsEnabled());
    ExpectScheme({dialog.backColor, dialog.axesColor, dialog.plotColor, dialog.printColor},
                 CColorsDlg::kLightScheme);
    ExpectScheme(Swatches(), CColorsDlg::kLightScheme);
    Click(CColorsDlg::kCustomSchemeId);
    EXPECT_TRUE(ColorButtonsEnabled());
    ExpectScheme({dialog.backColor, dialog.axesColor, dialog.plotColor, dialog.printColor},
                 CColorsDlg::kLightScheme);
    Click(CColorsDlg::kDefaultSchemeId);
    ExpectScheme(Swatches(), CColorsDlg::kDefaultScheme);
}

TEST_F(ColorsDlgTest, PickerSetsOneColour) {
    // Twelve different components reveal any swapped colour or channel. The scheme matches no
    // preset, so the dialog opens as custom with its colour buttons enabled.
    const Scheme start{Color(1, 2, 3), Color(4, 5, 6), Color(7, 8, 9), Color(10, 11, 12)};
    Open(start);
    // An empty answer stands for a cancelled picker: after all four, neither the colours nor the
    // swatches have moved.
    for (int id : CColorsDlg::kColorButtonIds) {
        shell.QueueColor(std::nullopt);
        Click(id);
    }
    ExpectScheme({dialog.backColor, dialog.axesColor, dialog.plotColor, dialog.printColor}, start);
    ExpectScheme(Swatches(), start);

    // The picker's value holds red in its lowest byte, so 0x00332211 becomes Color(0x11, 0x22,
    // 0x33). Adding i changes red alone and gives each button its own colour.
    for (int i = 0; i < 4; ++i) {
        shell.QueueColor(0x00332211 + i);
        Click(CColorsDlg::kColorButtonIds[i]);
    }
    const Scheme picked{Color(0x11, 0x22, 0x33), Color(0x12, 0x22, 0x33), Color(0x13, 0x22, 0x33),
                        Color(0x14, 0x22, 0x33)};
    ExpectScheme({dialog.backColor, dialog.axesColor, dialog.plotColor, dialog.printColor}, picked);
    ExpectScheme(Swatches(), picked);
    // Opened on black and without an owner, every time.
    ASSERT_EQ(shell.ColorPickers().size(), 8u);
    for (const auto& picker : shell.ColorPickers()) {
        EXPECT_EQ(picker.initial, 0u);
        EXPECT_FALSE(picker.owner);
    }
}

// The initial values equal the default scheme, which is what the cancelled run is compared with.
// They are declared in the order EditColors takes them: plot, print, back, axes.
struct CallerColors {
    Color plot{0, 255, 255};
    Color print{0, 32, 96};
    Color back{0, 0, 0};
    Color axes{128, 128, 128};
};

TEST(EditColors, OkWritesAllFourCancelNone) {
    for (const bool confirm : {true, false}) {
        SCOPED_TRACE(confirm);
        ScriptedShell shell;
        QWidget owner;
        CallerColors colors;
        // The callback runs inside EditColors, while the dialog exists as a child of owner.
        // Picking the light scheme first gives Cancel a change to discard.
        shell.QueueDialog([&] {
            auto* dialog = owner.findChild<CColorsDlg*>();
            dialog->show();
            QTest::mouseClick(FindControl<QRadioButton>(dialog, CColorsDlg::kLightSchemeId), Qt::LeftButton);
            QTest::mouseClick(FindControl<QPushButton>(dialog, confirm ? 1 : 2), Qt::LeftButton);
            return dialog->result() == QDialog::Accepted ? DialogResult::Ok : DialogResult::Cancel;
        });
        EXPECT_EQ(CColorsDlg::EditColors(shell, &owner, colors.plot, colors.print, colors.back, colors.axes),
                  confirm);
        ExpectScheme({colors.back, colors.axes, colors.plot, colors.print},
                     confirm ? CColorsDlg::kLightScheme : CColorsDlg::kDefaultScheme);
        EXPECT_EQ(shell.ModalDialogs(), std::vector<std::string>{"CColorsDlg"});
        // The dialog must be gone once EditColors returns, otherwise each call would leave another
        // child on the owner.
        EXPECT_EQ(owner.findChild<CColorsDlg*>(), nullptr);
    }
}

}  // namespace

}  // namespace tz4870
