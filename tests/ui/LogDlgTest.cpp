/*
 * Drives the data logging dialog as a user would, with clicks and typed fields, and checks the
 * settings it hands back. Showing the dialog fills the controls from its public members; Start
 * Logging checks the controls and writes them back, while Cancel or a refusal leaves the members
 * alone. Tests therefore set members while the dialog is hidden and then show it. Message boxes,
 * file dialogs and modal runs go to a scripted shell, which must have its answers queued
 * beforehand and records the requests. Files live in a temporary folder, because the proposed name
 * depends on what already exists there.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include "ui/ControlId.h"
#include "ui/LongEdit.h"
#include "ui/LogDlg.h"
#include "platform/shell/QtShell.h"
#include "platform/shell/ScriptedShell.h"
#include "tests/ui/ClippedTexts.h"

namespace tz4870 {

namespace {

// Each test gets a new folder, shell and dialog. The dialog keeps to the shell it is given, so the
// shell is declared first: members are built in this order and destroyed in reverse.
class LogDlgTest : public testing::Test {
  protected:
    // The dialog holds its path as a wide string, so paths are converted here before they are set
    // or compared.
    std::wstring PathOf(const QString& name) const { return folder.filePath(name).toStdWString(); }
    // Leaves an empty file behind. The ASSERT ends only this helper, not the test that called it,
    // but the failure is still recorded.
    void Touch(const QString& name) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Looks the button up by its control id. The mode constants serve as ids too: kPointsMode and
    // kTimeMode are also the ids of their radio buttons.
    void Click(int id) { QTest::mouseClick(FindControl<QAbstractButton>(&dialog, id), Qt::LeftButton); }
    // Return follows the text because setText alone does not finish an edit: QLineEdit emits
    // editingFinished for the key, not for the call.
    void Enter(LongEdit* edit, const char* text) {
        edit->setText(QString::fromLatin1(text));
        QTest::keyClick(edit, Qt::Key_Return);
    }
    bool Enabled(int id) { return FindControl<QWidget>(&dialog, id)->isEnabled(); }

    QTemporaryDir folder;
    ScriptedShell shell;
    LogDlg dialog{shell};
};

TEST_F(LogDlgTest, ControlsAndTexts) {
    QStringList shown;
    // children() lists the objects in the order they were added, so the expected text also fixes
    // the order of creation. Objects that are not widgets are passed over.
    for (QObject* child : dialog.children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget) continue;
        // Labels, buttons and edits have a "text" property and group boxes a "title". A property
        // that does not exist reads as an empty string, so one loop serves them all.
        QString text = widget->property("text").toString();
        if (text.isEmpty()) text = widget->property("title").toString();
        shown << QStringLiteral("%1:%2").arg(ControlIdOf(widget)).arg(text);
    }
    // Captions share the id 0. An entry with nothing after the colon is a control without a text
    // at this point, such as the edits before the first show.
    EXPECT_EQ(shown.join(QLatin1Char('|')).toStdString(),
              "0:Log File Location|1033:|1034:...|0:Sample Period (msecs)|1011:|0:Logging Duration|"
              "1012:Number of Points|1013:|1014:Time|0:Hours|0:Minutes|0:Seconds|1015:|1017:|1019:|"
              "1:Start Logging|2:Cancel");
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Data Logging"));
    EXPECT_EQ(ClippedTexts(dialog), "");
}

TEST_F(LogDlgTest, SettingsGiveTheTimeFields) {
    const struct {
        // The time is points times period: 1000 · 100 ms = 100 s = 0:01:40. 5,000,000 · 1000 ms =
        // 5,000,000 s = 1388 h 53 min 20 s, far more hours than the 60 typed elsewhere in these
        // tests, so the fields must take it uncut. A period of 0 gives no time at all.
        std::int32_t points, period;
        std::int32_t hours, minutes, seconds;
    } cases[] = {{1000, 100, 0, 1, 40}, {100, 100, 0, 0, 10}, {5000000, 1000, 1388, 53, 20}, {7, 0, 0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        dialog.SetLogSettings(c.points, c.period, LogDlg::kPointsMode, L"");
        // Tying the three members compares them in one go.
        EXPECT_EQ(std::tie(dialog.hours, dialog.minutes, dialog.seconds),
                  std::tie(c.hours, c.minutes, c.seconds));
        // The edits are checked besides the members: SetLogSettings must update both, even though
        // the dialog has not been shown.
        EXPECT_EQ(dialog.hoursEdit->text().toInt(), c.hours);
        EXPECT_EQ(dialog.minutesEdit->text().toInt(), c.minutes);
        EXPECT_EQ(dialog.secondsEdit->text().toInt(), c.seconds);
        EXPECT_EQ(dialog.pointsEdit->text().toInt(), c.points);
        EXPECT_EQ(dialog.periodEdit->text().toInt(), c.period);
    }
}

TEST_F(LogDlgTest, OpeningProposesTheNextFreeName) {
    // The last run wrote log_1; the next opening proposes log_2, and keeps
    // it while it is still free.
    Touch(QStringLiteral("log_1.adc"));
    dialog.logPath = PathOf(QStringLiteral("log_1.adc"));
    // The first pass finds log_1 on the disk and moves on to log_2. The second starts from log_2,
    // which was proposed but never written, and must not count further.
    for (int opening = 0; opening < 2; ++opening) {
        // Showing a visible window does nothing, so it is hidden first to make the next show a
        // real opening.
        dialog.hide();
        dialog.show();
        EXPECT_EQ(dialog.logPath, PathOf(QStringLiteral("log_2.adc")));
        EXPECT_EQ(dialog.pathEdit->text().toStdWString(), dialog.logPath);
    }
}

TEST_F(LogDlgTest, ModeEnablesItsFields) {
    // 0 is neither of the two modes; it has to behave like the points mode.
    for (const int mode : {LogDlg::kPointsMode, LogDlg::kTimeMode, 0}) {
        SCOPED_TRACE(mode);
        dialog.hide();
        // Set while hidden, since the controls take the mode when the dialog is shown.
        dialog.durationMode = mode;
        dialog.show();
        const bool time = mode == LogDlg::kTimeMode;
        EXPECT_EQ(FindControl<QRadioButton>(&dialog, LogDlg::kTimeMode)->isChecked(), time);
        EXPECT_EQ(FindControl<QRadioButton>(&dialog, LogDlg::kPointsMode)->isChecked(), !time);
        EXPECT_EQ(Enabled(LogDlg::kPointsId), !time);
        for (int id : {LogDlg::kHoursId, LogDlg::kMinutesId, LogDlg::kSecondsId}) EXPECT_EQ(Enabled(id), time);
        // The period and the path are needed in either mode, so they stay enabled.
        EXPECT_TRUE(Enabled(LogDlg::kPeriodId));
        EXPECT_TRUE(Enabled(LogDlg::kPathId));
    }
    // From here the mode changes by clicks on the open dialog, and the fields must follow without
    // a new opening.
    Click(LogDlg::kTimeMode);
    EXPECT_FALSE(Enabled(LogDlg::kPointsId));
    EXPECT_TRUE(Enabled(LogDlg::kMinutesId));
    Click(LogDlg::kPointsMode);
    EXPECT_TRUE(Enabled(LogDlg::kPointsId));
    EXPECT_FALSE(Enabled(LogDlg::kMinutesId));
}

TEST_F(LogDlgTest, StartLoggingTakesTheFields) {
    // In time mode the count is the time divided by the period, cut down to a whole number: 100 s
    // / 100 ms = 1000, and 1000 ms / 7 ms = 142.86 gives 142. 60:60:60 is 216000 + 3600 + 60 =
    // 219660 s, one point per second. In points mode the time fields do not matter, a period of 0
    // is accepted, and 9999999 points are cut to 5,000,000.
    const struct {
        const char* name;
        int mode;
        const char* period;
        const char* points;
        const char* hours;
        const char* minutes;
        const char* seconds;
        std::int32_t pointCount;
    } cases[] = {
        {"time", LogDlg::kTimeMode, "100", "5", "0", "1", "40", 1000},
        {"time, truncated", LogDlg::kTimeMode, "7", "5", "0", "0", "1", 142},
        {"time, longest", LogDlg::kTimeMode, "1000", "5", "60", "60", "60", 219660},
        {"points", LogDlg::kPointsMode, "100", "2500", "9", "9", "9", 2500},
        {"points at period 0", LogDlg::kPointsMode, "0", "40", "0", "1", "0", 40},
        {"points clamped", LogDlg::kPointsMode, "5000", "9999999", "0", "0", "0", 5000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialog.hide();
        dialog.durationMode = c.mode;
        // No such file exists, so the opening has no reason to propose another name.
        dialog.logPath = PathOf(QStringLiteral("run.adc"));
        dialog.show();
        // Both the points and the time are filled in whatever the mode, to show that the fields of
        // the other mode have no influence.
        Enter(dialog.periodEdit, c.period);
        Enter(dialog.pointsEdit, c.points);
        Enter(dialog.hoursEdit, c.hours);
        Enter(dialog.minutesEdit, c.minutes);
        Enter(dialog.secondsEdit, c.seconds);
        // Typed without Return: Start Logging has to read the path from the field as it stands.
        dialog.pathEdit->setText(QStringLiteral("/elsewhere/typed.adc"));
        Click(1);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.pointCount, c.pointCount);
        EXPECT_EQ(dialog.durationMode, c.mode);
        // Compared with the edit's own value and not with the typed text, as the edit may have
        // brought the number into its range.
        EXPECT_EQ(dialog.samplePeriod, dialog.periodEdit->Value());
        EXPECT_EQ(dialog.logPath, L"/elsewhere/typed.adc");
    }
}

// The time is divided by the period to get the points, so a period of 0 has no answer in time
// mode, while points mode accepts it.
TEST_F(LogDlgTest, TimeModeRefusesPeriodZero) {
    dialog.durationMode = LogDlg::kTimeMode;
    dialog.show();
    Enter(dialog.periodEdit, "0");
    Click(1);
    // A refusal leaves the dialog open, so the user can correct the field.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(shell.Boxes().size(), 1u);
    // The box belongs to the dialog, not to a window behind it.
    EXPECT_EQ(shell.Boxes()[0].request.owner.window, &dialog);
    // The members still hold their initial 100 ms and 100 points: nothing is written back before
    // the checks have passed.
    EXPECT_EQ(dialog.samplePeriod, 100);
    EXPECT_EQ(dialog.pointCount, 100);
    EXPECT_EQ(dialog.durationMode, LogDlg::kTimeMode);
}

// 60:00:00 at 1 ms would be 216,000,000 points; the run stops at 5,000,000.
TEST_F(LogDlgTest, TimeModeRefusesMoreThanTheMostPoints) {
    dialog.durationMode = LogDlg::kTimeMode;
    dialog.show();
    // The limit lies between 1:23 and 1:24 at 1 ms, so these two cases hold it from both sides.
    // The last case shows that a long time is accepted as soon as the period is long enough.
    const struct {
        const char* hours;
        const char* minutes;
        const char* period;
        bool accepted;
    } cases[] = {
        {"60", "0", "1", false},
        {"1", "23", "1", true},   // 4,980,000 points
        {"1", "24", "1", false},  // 5,040,000 points
        {"60", "0", "44", true},  // 4,909,090 points
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.hours) + ":" + c.minutes + " at " + c.period);
        // The records are cleared so that the count of boxes below belongs to this case alone.
        shell.ClearRecords();
        // Reopens the dialog after an accepted case; after a refused one it is still open and this
        // does nothing.
        dialog.show();
        Enter(dialog.hoursEdit, c.hours);
        Enter(dialog.minutesEdit, c.minutes);
        Enter(dialog.secondsEdit, "0");
        Enter(dialog.periodEdit, c.period);
        Click(1);
        EXPECT_EQ(dialog.isVisible(), !c.accepted);
        EXPECT_EQ(shell.Boxes().size(), c.accepted ? 0u : 1u);
        if (!c.accepted) {
            // The message must name the limit, so the user knows what to aim for.
            EXPECT_NE(shell.Boxes()[0].request.text.find("5000000"), std::string::npos);
        }
    }
    // 216,000,000 ms / 44 ms = 4,909,090.9, cut to a whole number; the last case was accepted, so
    // its count is the one that remains.
    EXPECT_EQ(dialog.pointCount, 4909090);
}

TEST_F(LogDlgTest, CancelKeepsTheSettings) {
    dialog.show();
    // The click and the typed period change only the controls, so Cancel has nothing to undo in
    // the members.
    Click(LogDlg::kTimeMode);
    Enter(dialog.periodEdit, "5");
    Click(2);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(dialog.durationMode, LogDlg::kPointsMode);
    EXPECT_EQ(dialog.samplePeriod, 100);
}

TEST_F(LogDlgTest, BrowseProposesTheNextNameInItsFolder) {
    // The order matters: log_1 does not exist when the dialog opens, so the opening keeps that
    // name. The file appears afterwards, and only Browse finds it taken and proposes log_2.
    dialog.logPath = PathOf(QStringLiteral("log_1.adc"));
    dialog.show();
    Touch(QStringLiteral("log_1.adc"));
    // An empty optional is a cancelled file dialog; the path must stay as it was.
    shell.QueueSavePath(std::nullopt);
    Click(LogDlg::kBrowseId);
    EXPECT_EQ(dialog.logPath, PathOf(QStringLiteral("log_1.adc")));
    // Letters outside ASCII pass through the shell as UTF-8 and must arrive whole in the wide path
    // and in the field.
    shell.QueueSavePath(QStringLiteral("/data/kept ünïcode.adc").toStdString());
    Click(LogDlg::kBrowseId);
    EXPECT_EQ(dialog.logPath, L"/data/kept ünïcode.adc");
    EXPECT_EQ(dialog.pathEdit->text(), QStringLiteral("/data/kept ünïcode.adc"));

    ASSERT_EQ(shell.FileDialogs().size(), 2u);
    // The first request is the one checked, since the proposal was made before any new path was
    // chosen.
    const FileDialogRequest first = shell.FileDialogs()[0].request;
    EXPECT_EQ(shell.FileDialogs()[0].kind, ScriptedShell::FileDialogKind::Save);
    EXPECT_EQ(first.owner.window, &dialog);
    EXPECT_EQ(first.defaultExtension, "adc");
    EXPECT_EQ(first.filter, "ADC Files (*.adc)|*.adc|All Files (*.*)|*.*||");
    // The file dialog must not ask about overwriting itself, or the user would be asked twice:
    // ConfirmOverwrite puts that question.
    EXPECT_FALSE(first.confirmOverwrite);
    // The initial name is a full path, and the folder is given as well.
    EXPECT_EQ(first.initialName, folder.filePath(QStringLiteral("log_2.adc")).toStdString());
    EXPECT_EQ(first.initialFolder, QDir(folder.path()).absolutePath().toStdString());
}

// The path is remembered for the next start: one the preferences cannot hold
// is refused, typed or browsed, with the reason, and the settings stay.
TEST_F(LogDlgTest, APathThePreferencesCannotHoldIsRefusedWhereverItComesFrom) {
    dialog.logPath = PathOf(QStringLiteral("log_1.adc"));
    dialog.show();
    const struct {
        // The last path is 1 + 300 + 4 = 305 characters long.
        const char* name;
        std::string path;
        const char* reason;
    } cases[] = {{"line feed", "/data/a\nb.adc", "it holds a line break"},
                 {"double quote", "/data/a\"b.adc", "it holds a double quote"},
                 {"too long", "/" + std::string(300, 'a') + ".adc", "longer than the preferences file can hold"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shell.ClearRecords();
        // The same path goes in twice: first as the answer to Browse, then typed into the field
        // and sent with Start Logging.
        shell.QueueSavePath(c.path);
        Click(LogDlg::kBrowseId);
        dialog.pathEdit->setText(QString::fromStdString(c.path));
        Click(1);
        EXPECT_TRUE(dialog.isVisible());
        // One box from Browse and one from Start Logging, both with the same reason.
        ASSERT_EQ(shell.Boxes().size(), 2u);
        for (const auto& box : shell.Boxes()) EXPECT_NE(box.request.text.find(c.reason), std::string::npos);
        // Checked after both attempts, so neither may have stored the path.
        EXPECT_EQ(dialog.logPath, PathOf(QStringLiteral("log_1.adc")));
    }
}

TEST_F(LogDlgTest, FileExistsAsksBeforeReplacing) {
    // A window other than the dialog, to show that the question belongs to the owner passed in.
    QWidget mainWindow;
    const ShellOwner owner = QtShell::OwnerOf(&mainWindow);
    dialog.logPath = PathOf(QStringLiteral("new.adc"));
    // Nothing exists under this name, so the run may go on without a question.
    EXPECT_TRUE(dialog.ConfirmOverwrite(owner));
    EXPECT_TRUE(shell.Boxes().empty());

    Touch(QStringLiteral("old.adc"));
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("folder.adc")));
    const struct {
        // An existing file follows the answer given. A folder of that name brings up the same
        // question.
        const char* name;
        ShellAnswer answer;
        bool goOn;
    } cases[] = {{"old.adc", ShellAnswer::Ok, true},
                 {"old.adc", ShellAnswer::Cancel, false},
                 {"folder.adc", ShellAnswer::Ok, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shell.ClearRecords();
        dialog.logPath = PathOf(QString::fromLatin1(c.name));
        // Must be queued before the call, as ConfirmOverwrite waits for its answer.
        shell.QueueAnswer(c.answer);
        EXPECT_EQ(dialog.ConfirmOverwrite(owner), c.goOn);
        ASSERT_EQ(shell.Boxes().size(), 1u);
        const MessageBoxRequest box = shell.Boxes()[0].request;
        EXPECT_EQ(box.title, "File Exists");
        EXPECT_EQ(box.text,
                  "Warning you are about to overwrite an existing log file.\nDo you wish to continue?");
        EXPECT_EQ(box.buttons, ShellButtons::OkCancel);
        EXPECT_EQ(box.owner.window, &mainWindow);
    }
    // The question only decides whether to go on; even after Ok the old file is still there.
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("old.adc"))));

    // A pipe would hold the run in its open for good: refused, never asked about.
    const std::string pipe = folder.filePath(QStringLiteral("pipe.adc")).toStdString();
    // Makes a named pipe: opening one for writing blocks until a reader comes, which here would be
    // never.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    shell.ClearRecords();
    dialog.logPath = PathOf(QStringLiteral("pipe.adc"));
    EXPECT_FALSE(dialog.ConfirmOverwrite(owner));
    ASSERT_EQ(shell.Boxes().size(), 1u);
    // The title sets this refusal apart from the "File Exists" question.
    EXPECT_EQ(shell.Boxes()[0].request.title, "Data Logging");
    EXPECT_NE(shell.Boxes()[0].request.text.find("is not a regular file"), std::string::npos);
}

TEST_F(LogDlgTest, RunGoesThroughTheShell) {
    // The queued function plays the user while the shell runs the dialog: it opens it, clicks
    // Start Logging and returns Ok.
    shell.QueueDialog([this] {
        dialog.show();
        Click(1);
        return DialogResult::Ok;
    });
    EXPECT_TRUE(dialog.Run());
    // Nothing is queued for the second run, which must count as not accepted.
    EXPECT_FALSE(dialog.Run());
    // Both runs are recorded, so neither went past the shell.
    EXPECT_EQ(shell.ModalDialogs(), (std::vector<std::string>{"LogDlg", "LogDlg"}));
}

}  // namespace

}  // namespace tz4870
