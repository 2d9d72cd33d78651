/*
 * Runs data logging through the main window on a simulated board and checks the file, the message
 * boxes and the window's controls afterwards. A test first queues the answers to the logging
 * dialog, then issues the command that opens it, and waits while a worker reads the samples. The
 * file is then split into lines or read back through the data-file reader, and compared with the
 * settings and with the samples on display. It holds five header lines, one line for each code,
 * and a closing END that a cancelled run or a closed window leaves out.
 */
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QRegularExpression>
#include <chrono>
#include <thread>

#include "app/MainMenu.h"
#include "datafiles/DataFileHeader.h"
#include "datafiles/DataFileReader.h"
#include "tests/app/CommandsFixture.h"
#include "ui/LogDlg.h"
#include "ui/LongEdit.h"

namespace tz4870 {

namespace {

using namespace MenuCommand;

struct LogSettings {
    bool timeMode = false;
    int points = 0;
    int hours = 0, minutes = 0, seconds = 0;
    // In milliseconds: the timed test gets 250 points from 1 s at a period of 4. Zero adds no
    // pause of its own, so points come as fast as the round trips allow.
    int period = 1;
    std::filesystem::path path;
};

// Every test gets its own board and window from the fixture; the helpers here only fill in the
// dialog, watch for boxes and take log files apart.
class LoggingTest : public CommandsFixture {
  protected:
    // Stands in for the user of the Data Logging dialog: opens it as the
    // program would, fills it in and presses Start Logging.
    void QueueLogDialog(const LogSettings& settings) {
        // The lambda runs later, when a command opens the dialog, so it copies the settings; a
        // reference would dangle once the caller's temporary is gone.
        shell.QueueDialog([this, settings] {
            LogDlg& log = dialog->LogDialog();
            log.show();
            FindControl<QRadioButton>(&log, settings.timeMode ? LogDlg::kTimeMode : LogDlg::kPointsMode)
                ->click();
            log.periodEdit->SetValue(settings.period);
            log.pointsEdit->SetValue(settings.points);
            log.hoursEdit->SetValue(settings.hours);
            log.minutesEdit->SetValue(settings.minutes);
            log.secondsEdit->SetValue(settings.seconds);
            log.pathEdit->setText(QString::fromStdWString(settings.path.wstring()));
            FindControl<QPushButton>(&log, 1)->click();
            // Pressing the button need not accept the dialog, so the result is read back from it
            // instead of being assumed to be Ok.
            return log.result() == QDialog::Accepted ? DialogResult::Ok : DialogResult::Cancel;
        });
    }

    // Looks through every box recorded so far, not just the newest. A box left from an earlier run
    // satisfies it at once, so a test that waits twice for the same title must clear the shell's
    // records in between.
    bool WaitForBox(const std::string& title) {
        return WaitUntil([&] {
            const auto titles = BoxTitles();
            return std::find(titles.begin(), titles.end(), title) != titles.end();
        });
    }

    // Looks the bar up by object name each time and gives null if there is none.
    QProgressBar* Progress() const { return dialog->findChild<QProgressBar*>(QStringLiteral("logProgress")); }

    // Every line of a log file; the last one is "END" when the run ended.
    static std::vector<std::string> Lines(const std::filesystem::path& path) {
        const std::string text = TempFolder::Read(path);
        std::vector<std::string> lines;
        std::size_t start = 0;
        // Each pass takes the text up to the next CR LF and moves start past it. For
        // "7\r\nEND\r\n", 8 characters, start goes 0, 3, 8 and ends equal to the size. An
        // unterminated tail is not returned as a line, but it leaves start short of the size and
        // fails the check below.
        for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
            lines.push_back(text.substr(start, end - start));
        EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
        return lines;
    }

    // What the data-file reader makes of the file.
    static std::vector<std::int32_t> ReadBack(const std::filesystem::path& path,
                                              std::int32_t* announced = nullptr) {
        // The announced count comes from the header and can exceed the number of codes when a run
        // ended early, so it is handed out separately to callers that ask.
        const LoadedCodes loaded = LoadDataFile(path, 30000);
        if (announced != nullptr) *announced = loaded.counts.announced;
        return loaded.codes;
    }
};

// The plain case from start to end: the controls change while the run lasts and change back after
// it, and file, header and display agree.
TEST_F(LoggingTest, PointsRunFromStartToEnd) {
    AddBoard("part=TZ48010C-2;volts=1.5;noise=2000;seed=3");
    Open();
    const auto path = folder / "log_1.adc";
    QueueLogDialog({.points = 200, .period = 1, .path = path});
    dialog->Menu().Action(kDataLogging)->trigger();

    // Checked straight after the trigger, with no waiting in between: the command itself must put
    // the window into its logging state.
    EXPECT_EQ(CollectButton()->text(), "Cancel");
    EXPECT_EQ(CollectButton()->toolTip(), "Cancel log");
    EXPECT_FALSE(Control(MainControlId::kReset)->isEnabled());
    ASSERT_NE(Progress(), nullptr);
    // isVisibleTo asks whether the bar would show if the window did, so the answer does not depend
    // on the window being on screen.
    EXPECT_TRUE(Progress()->isVisibleTo(dialog.get()));
    EXPECT_TRUE(Progress()->format().contains(" of 200 points, ")) << Progress()->format().toStdString();

    ASSERT_TRUE(WaitForBox("Finished"));
    const MessageBoxRequest done = shell.Boxes().back().request;
    EXPECT_EQ(done.text, "Logging complete.");
    EXPECT_EQ(done.icon, ShellIcon::Information);
    EXPECT_EQ(CollectButton()->text(), "Collect");
    EXPECT_EQ(CollectButton()->toolTip(), "Start collecting");
    EXPECT_TRUE(Control(MainControlId::kReset)->isEnabled());
    EXPECT_FALSE(Progress()->isVisibleTo(dialog.get()));
    EXPECT_FALSE(dialog->Session().Logging());

    const std::vector<std::string> lines = Lines(path);
    // Five header lines, 200 codes and END make 206.
    ASSERT_EQ(lines.size(), 5u + 200u + 1u);
    EXPECT_EQ(lines[0], "TZ48010C-2,101");
    EXPECT_EQ(lines[1], "ADC,4096,4.096,0.001,0.0");
    EXPECT_EQ(lines[4], "200,1,    ,X");
    EXPECT_EQ(lines.back(), "END");
    std::int32_t announced = 0;
    const std::vector<std::int32_t> logged = ReadBack(path, &announced);
    EXPECT_EQ(announced, 200);
    EXPECT_EQ(logged, dialog->Session().Snapshot().samples) << "the display shows what the file got";
    // 1.5 V at the header's 0.001 V per code is code 1500; the margin of 30 leaves room for the
    // simulated noise.
    EXPECT_NEAR(logged[100], 1500, 30);

    // The next opening proposes the next number.
    shell.QueueDialog([this] {
        dialog->LogDialog().show();
        const QString proposed = dialog->LogDialog().pathEdit->text();
        dialog->LogDialog().reject();
        // The answer carries the verdict out of the lambda: Cancel if log_2.adc was proposed,
        // otherwise Ok, which the check on Logging after the command is there to notice.
        return proposed.endsWith("log_2.adc") ? DialogResult::Cancel : DialogResult::Ok;
    });
    dialog->OnCommand(kDataLogging);
    EXPECT_FALSE(dialog->Session().Logging()) << "log_1 was proposed again";
}

// Load Data during a log shows the file, the run's codes following it in the
// display; the run goes on to its last point and its END.
TEST_F(LoggingTest, LoadDuringALogKeepsTheRunToItsEnd) {
    AddBoard("part=TZ48010C-2;volts=1.5;noise=0");
    Open();
    // The loaded file differs from the run in part, resolution and codes, so any mix-up between
    // the two would show. Its code 7 cannot be mistaken for the run's 1500.
    std::string text = DataFileHeader::ForLog(L"TZ48016C-6", 16, 1.25, 5.0, 50).Format();
    for (int i = 0; i < 50; ++i) text += "7\r\n";
    TempFolder::Write(folder / "loaded.adc", text + "END\r\n");
    const auto path = folder / "log_1.adc";
    QueueLogDialog({.points = 150, .period = 5, .path = path});
    dialog->Menu().Action(kDataLogging)->trigger();
    // Waits until some samples are in, so that the load falls in the middle of the run and not
    // before its first point.
    ASSERT_TRUE(WaitUntil([&] { return dialog->Session().Snapshot().count >= 10; }));

    shell.QueueOpenPath((folder / "loaded.adc").string());
    dialog->Menu().Action(kLoadData)->trigger();
    EXPECT_TRUE(dialog->Session().Logging());
    EXPECT_EQ(CollectButton()->text(), "Cancel");
    const std::vector<std::int32_t> shown = dialog->Session().Snapshot().samples;
    ASSERT_GE(shown.size(), 50u);
    EXPECT_EQ(std::vector<std::int32_t>(shown.begin(), shown.begin() + 50), std::vector<std::int32_t>(50, 7));

    ASSERT_TRUE(WaitForBox("Finished"));
    EXPECT_EQ(shell.Boxes().size(), 1u) << shell.Boxes().front().request.title;
    const std::vector<std::string> lines = Lines(path);
    ASSERT_EQ(lines.size(), 5u + 150u + 1u);
    EXPECT_EQ(lines.back(), "END");
    // With no noise every logged code is exactly 1500, so a single 7 from the loaded file, or a
    // lost point, breaks the equality.
    EXPECT_EQ(ReadBack(path), std::vector<std::int32_t>(150, 1500));
    const std::vector<std::int32_t> after = dialog->Session().Snapshot().samples;
    EXPECT_EQ(after.front(), 7) << "the run's codes followed the file's";
    EXPECT_EQ(after.back(), 1500);
}

// In time mode the number of points follows from the duration: 1 s is 1000 ms, and 1000 / 4 gives
// 250.
TEST_F(LoggingTest, TimeRunLogsTheDurationOverThePeriod) {
    AddBoard("part=TZ48016C-6;volts=-0.5;noise=100;seed=5");
    Open();
    const auto path = folder / "timed.adc";
    QueueLogDialog({.timeMode = true, .seconds = 1, .period = 4, .path = path});
    dialog->OnCommand(MainControlId::kDataLogging);
    EXPECT_EQ(dialog->LogDialog().pointCount, 250);
    EXPECT_EQ(dialog->LogDialog().durationMode, LogDlg::kTimeMode);
    ASSERT_TRUE(WaitForBox("Finished"));

    const std::vector<std::string> lines = Lines(path);
    EXPECT_EQ(lines[0], "TZ48016C-6,101");
    // 16 bits, span factor 5.
    EXPECT_EQ(lines[1], "ADC,65536,4.096,0.0003125,0.0");
    EXPECT_EQ(lines.back(), "END");
    const std::vector<std::int32_t> logged = ReadBack(path);
    ASSERT_EQ(logged.size(), 250u);
    // At 0.0003125 V per code, -0.5 V is code -1600, far enough from zero that the noise should
    // not turn a code positive. Codes read as unsigned would come out near 63936 instead.
    for (std::int32_t code : logged) EXPECT_LT(code, 0) << "two's complement codes of a negative input";
}

TEST_F(LoggingTest, CancelKeepsWhatWasWrittenWithoutEnd) {
    AddBoard();
    Open();
    // The window is idle again before the box tells of the cancelled run.
    std::vector<std::string> stateWhenTheBoxShowed;
    shell.OnMessageBox([&](const ScriptedShell::ShownBox&) {
        stateWhenTheBoxShowed.push_back(CollectButton()->text().toStdString() + "," +
                                        (Control(MainControlId::kReset)->isEnabled() ? "reset" : "no reset"));
    });
    const auto path = folder / "cancelled.adc";
    // A million points without a pause keep the run going long enough to be cancelled partway.
    QueueLogDialog({.points = 1000000, .period = 0, .path = path});
    dialog->OnCommand(kDataLogging);
    ASSERT_TRUE(WaitUntil([&] { return dialog->CurrentLogRun().PointsWritten() > 100; }));
    CollectButton()->click();

    // No waiting after the click: cancelling must have stopped the worker and closed the run by
    // the time the click returns.
    EXPECT_FALSE(dialog->Session().WorkerRunning());
    EXPECT_EQ(CollectButton()->text(), "Collect");
    EXPECT_TRUE(Control(MainControlId::kReset)->isEnabled());
    EXPECT_FALSE(Progress()->isVisibleTo(dialog.get()));
    const std::vector<std::string> lines = Lines(path);
    // The header is written at the start and still announces the full million; the missing END is
    // what marks the file as cut short.
    EXPECT_EQ(lines[4], "1000000,1,    ,X");
    EXPECT_NE(lines.back(), "END");
    // Only the five header lines are taken off, as there is no END: 155 lines would mean 150
    // points.
    EXPECT_EQ(static_cast<std::int64_t>(lines.size()) - 5, dialog->CurrentLogRun().PointsWritten());
    // Lets pending events run, so that a late write or a second box would show up in the checks
    // that follow.
    Pump();
    EXPECT_EQ(Lines(path).size(), lines.size()) << "nothing is written after Cancel";
    ASSERT_EQ(BoxTitles(), std::vector<std::string>{"Data Logging"});
    EXPECT_EQ(shell.Boxes()[0].request.text, "Logging cancelled: " + std::to_string(lines.size() - 5) +
                                                 " of 1000000 points written to " + path.string() + ".");
    EXPECT_EQ(stateWhenTheBoxShowed, std::vector<std::string>{"Collect,reset"});
}

// The run ends while the dialog is open, and the dialog starts the next:
// the first file still gets every sample, END and its message.
TEST_F(LoggingTest, ARunThatEndsWhileTheDialogIsOpenLosesNothing) {
    AddBoard();
    Open();
    const auto first = folder / "first.adc";
    const auto second = folder / "second.adc";
    QueueLogDialog({.points = 300, .period = 0, .path = first});
    dialog->OnCommand(kDataLogging);
    // Answers the second command. It blocks this thread without handling events, so the first
    // run's last samples and its end are still waiting when the dialog closes; the third command
    // then asks for a new run on top of them.
    shell.QueueDialog([this] {
        // Until the worker has read the last point, with the timer stopped.
        while (dialog->Session().WorkerRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return DialogResult::Cancel;
    });
    QueueLogDialog({.points = 10, .period = 0, .path = second});
    dialog->OnCommand(kDataLogging);
    dialog->OnCommand(kDataLogging);
    // Counts boxes instead of looking for a title, since the first run's "Finished" would satisfy
    // a search before the second run had ended.
    ASSERT_TRUE(WaitUntil([&] { return BoxTitles().size() == 2u; }));

    const std::vector<std::string> lines = Lines(first);
    ASSERT_EQ(lines.size(), 5u + 300u + 1u);
    EXPECT_EQ(lines.back(), "END");
    EXPECT_EQ(shell.Boxes()[0].request.text, "Logging complete.");
    EXPECT_EQ(Lines(second).back(), "END");
}

TEST_F(LoggingTest, ClosingTheWindowWritesEverySampleAlreadyRead) {
    AddBoard();
    Open();
    const auto path = folder / "closed.adc";
    QueueLogDialog({.points = 1000000, .period = 0, .path = path});
    dialog->OnCommand(kDataLogging);
    ASSERT_TRUE(WaitUntil([&] { return dialog->CurrentLogRun().PointsWritten() > 100; }));
    dialog->OnExit();

    EXPECT_FALSE(dialog->Session().WorkerRunning());
    // Closing must drain the queue after the worker stops; otherwise samples already read from the
    // board would be missing from the file.
    EXPECT_EQ(dialog->CurrentLogRun().Queued(), 0u) << "samples queued at closing reach the file";
    const std::vector<std::string> lines = Lines(path);
    EXPECT_NE(lines.back(), "END");
    EXPECT_EQ(static_cast<std::int64_t>(lines.size()) - 5, dialog->CurrentLogRun().PointsWritten());
    // A closing window reports nothing, unlike Cancel, which tells how many points were written.
    EXPECT_TRUE(shell.Boxes().empty());
}

// The end of a run says how far apart its points really were (the period
// plus a round trip each), which an analysis of the file needs; the boxes
// keep their own words, and the next run starts without the old figure.
TEST_F(LoggingTest, TheStatusLineStatesTheMeasuredSpacingOnceARunEnds) {
    AddBoard();
    Open();
    QueueLogDialog({.points = 20, .period = 2, .path = folder / "spaced.adc"});
    dialog->OnCommand(kDataLogging);
    ASSERT_TRUE(WaitForBox("Finished"));
    EXPECT_EQ(shell.Boxes().back().request.text, "Logging complete.");

    const QString detailText = QString::fromStdWString(Title()->DetailText());
    const std::string detail = detailText.toStdString();
    // The pattern is anchored at the end of the text, so the figures must be the last thing in it.
    // The two groups are the total seconds and the milliseconds per point.
    const QRegularExpressionMatch figures =
        QRegularExpression("; 20 points in ([0-9.]+) s, ([0-9.]+) ms per point$").match(detailText);
    ASSERT_TRUE(figures.hasMatch()) << detail;
    const double seconds = figures.captured(1).toDouble();
    const double perPointMs = figures.captured(2).toDouble();
    EXPECT_GE(perPointMs, 2.0) << "never less than the period";
    // Twenty points have 19 gaps between them. At 2.5 ms per point that is 47.5 ms, so a stated
    // total of 0.048 s passes; the margin of one gap absorbs the rounding of both figures.
    EXPECT_NEAR(perPointMs * 19, seconds * 1000, perPointMs) << detail;

    QueueLogDialog({.points = 1000000, .period = 0, .path = folder / "next.adc"});
    dialog->OnCommand(kDataLogging);
    const auto detailNow = [&] { return QString::fromStdWString(Title()->DetailText()).toStdString(); };
    // The old figure must go while the new run is still under way, so this is checked before that
    // run is cancelled.
    EXPECT_TRUE(WaitUntil([&] { return detailNow().find(" ms per point") == std::string::npos; }))
        << detailNow();
    // While a run is logging, the Collect command cancels it, which brings up the "Data Logging"
    // box.
    dialog->OnCollect();
    ASSERT_TRUE(WaitForBox("Data Logging"));
    EXPECT_NE(detailNow().find(" ms per point"), std::string::npos) << "a cancelled run states it as well";
}

// Three ways to end without a run: declining to overwrite a file, a path that cannot be created,
// and cancelling the dialog. Each must leave the window idle with its data untouched.
TEST_F(LoggingTest, RunsThatDoNotStart) {
    AddBoard();
    Open();
    const auto existing = folder / "existing.adc";
    TempFolder::Write(existing, "keep me");
    QueueLogDialog({.points = 10, .path = existing});
    // Queued ahead of the command, because the question about the existing file comes up while the
    // command is being carried out.
    shell.QueueAnswer(ShellAnswer::Cancel);
    dialog->OnCommand(kDataLogging);
    ASSERT_EQ(BoxTitles(), std::vector<std::string>{"File Exists"});
    EXPECT_EQ(TempFolder::Read(existing), "keep me");
    EXPECT_FALSE(dialog->Session().Logging());
    EXPECT_TRUE(dialog->IsTimerRunning());

    shell.ClearRecords();
    // Puts samples on display first, so that a failed start which cleared them too early would be
    // caught.
    CollectUntilSamples(100);
    dialog->OnCollect();
    const std::vector<std::int32_t> shown = dialog->Session().Snapshot().samples;
    // The folder "missing" is never created, so opening a file in it fails.
    const auto unreachable = folder / "missing" / "log.adc";
    QueueLogDialog({.points = 10, .path = unreachable});
    dialog->OnCommand(kDataLogging);
    EXPECT_EQ(dialog->Session().Snapshot().samples, shown) << "the samples stay on screen";
    ASSERT_EQ(BoxTitles(), std::vector<std::string>{"Data Logging"});
    EXPECT_NE(shell.Boxes()[0].request.text.find(unreachable.string()), std::string::npos);
    EXPECT_FALSE(dialog->Session().Logging());
    EXPECT_FALSE(dialog->Session().WorkerRunning());
    EXPECT_EQ(CollectButton()->text(), "Collect");
    EXPECT_TRUE(dialog->IsTimerRunning());

    shell.ClearRecords();
    shell.QueueDialog(DialogResult::Cancel);
    dialog->OnCommand(kDataLogging);
    EXPECT_TRUE(shell.Boxes().empty());
    EXPECT_FALSE(dialog->Session().Logging());
}

// An empty run is still a complete one: five header lines and END, no codes, and the usual
// "Finished" box.
TEST_F(LoggingTest, ZeroPointsWriteTheHeaderAndEnd) {
    AddBoard();
    Open();
    const auto path = folder / "zero.adc";
    QueueLogDialog({.points = 0, .path = path});
    dialog->OnCommand(kDataLogging);
    ASSERT_TRUE(WaitForBox("Finished"));
    const std::vector<std::string> lines = Lines(path);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[4], "0,1,    ,X");
    EXPECT_EQ(lines[5], "END");
}

TEST_F(LoggingTest, AWorkerFailureEndsTheFileAndReportsBoth) {
    AddBoard("part=TZ48010C-2;noise=0;fault=unplug:60");
    Open();
    const auto path = folder / "failed.adc";
    // Nobody may be there to answer the error box: the file is finished first.
    std::vector<std::string> endWhenTheBoxShowed;
    shell.OnMessageBox([&](const ScriptedShell::ShownBox& box) {
        // Reads the file at the moment the error box appears. Looking only after the run would not
        // show whether END was written before or after the box.
        if (box.request.title == "Collection Error") endWhenTheBoxShowed.push_back(Lines(path).back());
    });
    QueueLogDialog({.points = 500, .period = 0, .path = path});
    dialog->OnCommand(kDataLogging);
    ASSERT_TRUE(WaitForBox("Finished"));
    EXPECT_EQ(endWhenTheBoxShowed, std::vector<std::string>{"END"});
    const std::vector<std::string> titles = BoxTitles();
    // Exactly two boxes, the error first and then "Finished", so the failure is told once and the
    // user still learns what became of the file.
    ASSERT_EQ(titles.size(), 2u) << ::testing::PrintToString(titles) << " "
                                 << (titles.size() > 2 ? shell.Boxes()[2].request.text : "");
    EXPECT_EQ(titles[0], "Collection Error");
    const std::vector<std::string> lines = Lines(path);
    EXPECT_EQ(lines.back(), "END");
    // Six lines are not points here, the five of the header and END, where a cancelled run has
    // five. A file of 46 lines therefore reports 40 points.
    EXPECT_EQ(shell.Boxes()[1].request.text, "Logging ended early: " + std::to_string(lines.size() - 6) +
                                                 " of 500 points written to " + path.string() + ".");
    // The board goes away after 60, so no more than 60 codes can have been logged.
    EXPECT_LE(lines.size(), 5u + 60u + 1u);
    EXPECT_EQ(CollectButton()->text(), "Collect");
}

// The window stays open while the board is swapped, so the second run has to take its part name
// and scale from the new controller and not from what it knew before.
TEST_F(LoggingTest, AnExchangedBoardIsLoggedUnderItsOwnName) {
    const std::string first = AddBoard();
    Open();
    QueueLogDialog({.points = 5, .path = folder / "a.adc"});
    dialog->OnCommand(kDataLogging);
    ASSERT_TRUE(WaitForBox("Finished"));

    usb->Unplug(first);
    AddBoard("part=TZ48076C-1;noise=0");
    // Without this the first run's "Finished" would end the second wait at once, before b.adc was
    // complete.
    shell.ClearRecords();
    QueueLogDialog({.points = 5, .path = folder / "b.adc"});
    dialog->OnCommand(kDataLogging);
    ASSERT_TRUE(WaitForBox("Finished"));
    // The second header line gives the step as 5 V times 4 over 2^20 codes: 20 / 1048576 is
    // 1.90735e-05.
    const std::vector<std::string> lines = Lines(folder / "b.adc");
    EXPECT_EQ(lines[0], "TZ48076C-1,101");
    // The new part's default reference, 20 bits, span factor 4.
    EXPECT_EQ(lines[1], "ADC,1048576,5,1.90735e-05,0.0");
    EXPECT_EQ(dialog->PartName(), L"TZ48076C-1");
}

}  // namespace

}  // namespace tz4870
