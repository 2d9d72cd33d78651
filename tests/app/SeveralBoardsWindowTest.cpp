/*
 * Opens the main window over simulated controllers and checks how commands, errors, logging,
 * analysis and settings are divided between the window's own board and the further ones. The first
 * configuration added becomes the own board, reached through the dialog's session, and each later
 * one gets a pane, so pane i shows configuration i + 1. Boards have to be added before the window
 * opens. Selecting a pane points the window's buttons and fields at it, and selecting null points
 * them back at the own board. Samples and links arrive in the background, so the tests poll for a
 * state before they assert on it.
 */
#include <unistd.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <filesystem>
#include <fstream>

#include "app/BoardPane.h"
#include "app/BoardPanes.h"
#include "app/MainMenu.h"
#include "tests/app/MainWindowFixture.h"
#include "ui/CDoubleEdit.h"
#include "ui/LogDlg.h"
#include "ui/LongEdit.h"
#include "ui/PlotPanel.h"
#include "ui/SinePanel.h"

namespace tz4870 {

// The window with several controllers attached: a pane per further board,
// Collect, Pause and Reset on the selected board, Collect All and Pause All,
// and a failing board that leaves the others running.
namespace {

class SeveralBoardsWindow : public MainWindowFixture {
  protected:
    // Each on a clock of its own, as several controllers of TZ4870_SIMULATE are.
    void AddBoards(const std::vector<std::string>& configs) {
        // The clock setting is appended here, so the strings in the tests name only the part, its
        // signal and its faults.
        for (const auto& config : configs) {
            usb->AddControllerWithOwnClock(SimulationConfig::Parse(config + ";clock=virtual"));
        }
    }
    // An index past the last pane throws instead of reading beyond the list. The reference belongs
    // to the present window, so it has to be fetched again after the dialog is rebuilt.
    BoardPane& PaneAt(std::size_t i) const { return *dialog->Boards().Panes().at(i); }
    // Panes are judged by the text they display and the own board by its sample count, since it
    // has no pane. Without panes the loop passes and the count alone decides.
    bool AllShowSamples() const {
        for (const auto& pane : dialog->Boards().Panes()) {
            if (!pane->StatusText().contains(QStringLiteral("Samples:"))) return false;
        }
        // More than 100 samples are wanted from the own board, so one that has merely started does
        // not count as showing data.
        return DisplayCount() > 100;
    }
};

// The own board is not counted among the panes, so a single controller gives a count of 0, not 1.
TEST_F(SeveralBoardsWindow, OneControllerKeepsTheSingleBoardLayout) {
    AddBoard();
    Open();
    EXPECT_EQ(dialog->Boards().Count(), 0u);
    // The menu as one board has it: no Collect All.
    EXPECT_EQ(dialog->Menu().Action(MenuCommand::kCollectAll), nullptr);
    const QWidget* linePanel = Control(1029);
    ASSERT_NE(linePanel, nullptr);
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. The panel has to reach
    // down to 10 pixels above the client area's lower edge, leaving no room reserved for panes.
    EXPECT_EQ(linePanel->geometry().bottom() + 1, dialog->Client()->height() - 10);
}

TEST_F(SeveralBoardsWindow, EveryFurtherBoardHasAPaneWithItsPartBesideTheOwnBoard) {
    AddBoards({"part=TZ48010C-2;noise=0", "part=TZ48016C-6", "part=TZ48018C-8"});
    Open();
    ASSERT_EQ(dialog->Boards().Count(), 2u);
    EXPECT_NE(dialog->Menu().Action(MenuCommand::kCollectAll), nullptr);
    // The titles below carry part and serial, so both links have to be up before they are read.
    // The serials follow the order of adding: the own board took the first, so the panes start at
    // 0002.
    ASSERT_TRUE(WaitUntil([&] { return PaneAt(0).Session().HasLink() && PaneAt(1).Session().HasLink(); }));
    Pump();
    EXPECT_EQ(PaneAt(0).TitleText().toStdString(), "TZ48016C-6  (HXSIM0002)");
    EXPECT_EQ(PaneAt(1).TitleText().toStdString(), "TZ48018C-8  (HXSIM0003)");
    EXPECT_EQ(Caption(), "TZ48010C-2");
    // Below the own board's plots, inside the window, apart, whether stacked
    // or tiled.
    for (const QSize size : {QSize(1000, 900), QSize(1000, 500)}) {
        // The same window is resized twice, so the second round also shows that the layout is
        // redone from an earlier one.
        dialog->Client()->resize(size);
        Pump();
        const QRect own = Control(1029)->geometry();
        const QRect first = PaneAt(0).geometry();
        const QRect second = PaneAt(1).geometry();
        EXPECT_GT(first.top(), own.bottom());
        EXPECT_GT(second.top(), own.bottom());
        EXPECT_FALSE(first.intersects(second));
        // The union is the smallest rectangle around both panes, so one test covers the two of
        // them.
        EXPECT_TRUE(QRect(QPoint(0, 0), size).contains(first.united(second)));
        // Not overlapping would also hold for panes squeezed to nothing, so each plot area must
        // keep more than 100 pixels, even in the 500 pixel high window.
        EXPECT_GT(first.height(), 100);
        EXPECT_GT(own.height(), 100);
    }
}

TEST_F(SeveralBoardsWindow, CollectAllRunsEveryBoardAndPauseAllStopsThem) {
    AddBoards({"part=TZ48010C-2;noise=0", "part=TZ48016C-6;volts=1;noise=0", "part=TZ48018C-8;volts=-1;noise=0"});
    Open();
    // One command has to reach the session of the own board and the session of each pane, which
    // are checked separately because they are held in different places.
    dialog->OnCommand(MenuCommand::kCollectAll);
    EXPECT_TRUE(dialog->Session().Collecting());
    for (const auto& pane : dialog->Boards().Panes()) EXPECT_TRUE(pane->Collecting()) << pane->Serial();
    ASSERT_TRUE(WaitUntil([&] { return AllShowSamples(); }));
    // Each pane shows its own board: 1 V on the 16-bit part is code 3200,
    // -1 V on the 18-bit one code -12800.
    EXPECT_TRUE(PaneAt(0).StatusText().contains(QStringLiteral("3200"))) << PaneAt(0).StatusText().toStdString();
    // Both codes fit a span of 20.48 V, five times the 4.096 reference: 65536 / 20.48 = 3200 codes
    // per volt on 16 bits, and 262144 / 20.48 = 12800 on 18 bits. With noise=0 the code stays
    // constant, so searching the text for it is reliable.
    EXPECT_TRUE(PaneAt(1).StatusText().contains(QStringLiteral("-12800"))) << PaneAt(1).StatusText().toStdString();
    dialog->OnCommand(MenuCommand::kPauseAll);
    // Nothing is waited for here: the boards must count as stopped when the command returns.
    EXPECT_FALSE(dialog->Session().Collecting());
    for (const auto& pane : dialog->Boards().Panes()) EXPECT_FALSE(pane->Collecting()) << pane->Serial();
    EXPECT_TRUE(BoxTitles().empty());
}

TEST_F(SeveralBoardsWindow, CollectPauseAndResetActOnTheSelectedBoard) {
    AddBoards({"part=TZ48010C-2;noise=0", "part=TZ48016C-6", "part=TZ48018C-8"});
    Open();
    // With the second pane selected, both the own board and the first pane must stay idle, so a
    // command sent to the wrong board or to all of them shows up.
    dialog->Boards().Select(&PaneAt(1));
    dialog->OnCollect();
    EXPECT_TRUE(PaneAt(1).Collecting());
    EXPECT_FALSE(PaneAt(0).Collecting());
    EXPECT_FALSE(dialog->Session().Collecting());
    EXPECT_EQ(CollectButton()->text().toStdString(), "Pause");
    // Samples must be present before the reset, or the count of 0 checked afterwards would prove
    // nothing.
    ASSERT_TRUE(WaitUntil([&] { return PaneAt(1).Session().Snapshot().count >= 100; }));

    dialog->OnCollect();
    EXPECT_FALSE(PaneAt(1).Collecting());
    EXPECT_EQ(CollectButton()->text().toStdString(), "Collect");
    // The board is paused by now, so no new sample can arrive between the reset and the snapshot.
    dialog->OnReset();
    EXPECT_EQ(PaneAt(1).Session().Snapshot().count, 0);

    // A click on the own board's plots chooses it again.
    dialog->Boards().Select(nullptr);
    // The same handler now starts the own board, and the pane that was selected before must not
    // start with it.
    dialog->OnCollect();
    EXPECT_TRUE(dialog->Session().Collecting());
    EXPECT_FALSE(PaneAt(1).Collecting());
    // Collect toggles, so this second call stops the own board before the test ends.
    dialog->OnCollect();
}

TEST_F(SeveralBoardsWindow, AnUnpluggedBoardShowsItsErrorInItsPaneWhileTheOthersRun) {
    // Only the middle board carries the fault, which puts a healthy board on each side of it: the
    // own one and the second pane.
    AddBoards({"part=TZ48010C-2", "part=TZ48016C-6;fault=unplug:40", "part=TZ48018C-8"});
    Open();
    dialog->OnCommand(MenuCommand::kCollectAll);
    ASSERT_TRUE(WaitUntil([&] { return !PaneAt(0).ErrorText().isEmpty(); }));
    EXPECT_EQ(PaneAt(0).ErrorText().toStdString(),
              "Collection Error: There was an error reading the data durring the collection.");
    EXPECT_FALSE(PaneAt(0).Collecting());
    // The counts are taken after the error has appeared, so any growth comes from samples that
    // arrived after the failure.
    const int before = PaneAt(1).Session().Snapshot().count;
    const int ownBefore = DisplayCount();
    Pump();
    EXPECT_TRUE(PaneAt(1).Collecting());
    EXPECT_TRUE(dialog->Session().Collecting());
    // A display holding 1000 samples is full and its count stops rising. From 400 the count has to
    // grow, but from 1000 it may stay and the board still passes.
    EXPECT_TRUE(PaneAt(1).Session().Snapshot().count > before || before == 1000);
    EXPECT_TRUE(DisplayCount() > ownBefore || ownBefore == 1000);
    // The failure is reported in the pane alone. A message box would hold up the boards that are
    // still running.
    EXPECT_TRUE(BoxTitles().empty());
    dialog->OnCommand(MenuCommand::kPauseAll);
}


// Data Logging with several boards: every board into its own numbered file
// (each the file the board gives alone), or only the selected board.
TEST_F(SeveralBoardsWindow, DataLoggingLogsEveryBoardIntoNumberedFilesOrTheSelectedOne) {
    AddBoards({"part=TZ48010C-2;noise=0", "part=TZ48016C-6;volts=1;noise=0", "part=TZ48018C-8;volts=-1;noise=0"});
    Open();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tz4870-window-boards-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // Queues what the user would do in the logging dialog. The callback runs later, when the
    // command shows the dialog, so it keeps its own copy of the path.
    const auto fill = [&](const std::filesystem::path& path) {
        shell.QueueDialog([this, path] {
            LogDlg& log = dialog->LogDialog();
            log.show();
            FindControl<QRadioButton>(&log, LogDlg::kPointsMode)->click();
            log.pointsEdit->SetValue(50);
            log.periodEdit->SetValue(0);
            log.pathEdit->setText(QString::fromStdString(path.string()));
            FindControl<QPushButton>(&log, 1)->click();
            // The dialog's own result is passed on, so entries it refuses reach the program as
            // Cancel.
            return log.result() == QDialog::Accepted ? DialogResult::Ok : DialogResult::Cancel;
        });
    };
    // Yes asks for every board and No, further down, for the selected one. Answer and dialog are
    // queued before the command because it consumes them while it runs.
    shell.QueueAnswer(ShellAnswer::Yes);
    fill(folder / "run_1.adc");
    dialog->OnCommand(MenuCommand::kDataLogging);
    // Logging goes on after the command returns. The files are read only when all three boards
    // have finished.
    ASSERT_TRUE(WaitUntil([&] {
        return !dialog->Session().Logging() && !PaneAt(0).Logging() && !PaneAt(1).Logging();
    }));
    // Returns the line with the given index, counted from 0. The file is opened as binary and
    // getline drops only the line feed, so the carriage return stays in the text. A missing file
    // gives an empty string.
    const auto codeLine = [](const std::filesystem::path& file, int line) {
        std::ifstream in(file, std::ios::binary);
        std::string text;
        for (int i = 0; i <= line; ++i) std::getline(in, text);
        return text;
    };
    // The number in the chosen name counts up by board: run_1 is the own board's, run_2 the first
    // pane's, run_3 the second's. Five header lines take indexes 0 to 4, so index 5 is the first
    // code, the 50 points end at 54 and END stands at 55.
    EXPECT_EQ(codeLine(folder / "run_1.adc", 5), "2048\r");
    EXPECT_EQ(codeLine(folder / "run_2.adc", 5), "3200\r");
    EXPECT_EQ(codeLine(folder / "run_3.adc", 5), "-12800\r");
    EXPECT_EQ(codeLine(folder / "run_3.adc", 55), "END\r");
    EXPECT_TRUE(PaneAt(1).NoticeText().startsWith(QStringLiteral("Logging complete: 50 of 50 points")))
        << PaneAt(1).NoticeText().toStdString();

    // Only the selected board: its file, no other.
    dialog->Boards().Select(&PaneAt(1));
    shell.QueueAnswer(ShellAnswer::No);
    fill(folder / "only_1.adc");
    dialog->OnCommand(MenuCommand::kDataLogging);
    ASSERT_TRUE(WaitUntil([&] { return !PaneAt(1).Logging(); }));
    EXPECT_EQ(codeLine(folder / "only_1.adc", 5), "-12800\r");
    // The next number must not exist, which shows that the other boards were left out.
    EXPECT_FALSE(std::filesystem::exists(folder / "only_2.adc"));
    std::filesystem::remove_all(folder);
}


// The analysis panels analyse the selected board: the pane's 1000 samples
// while it is selected, the window's own (none yet) once that is.
TEST_F(SeveralBoardsWindow, TheAnalysisPanelsAnalyseTheSelectedBoard) {
    AddBoards({"part=TZ48010C-2;noise=0", "part=TZ48016C-6;signal=sine;freq=137;amp=5;offset=0;noise=0"});
    Open();
    ASSERT_EQ(dialog->Boards().Count(), 1u);
    dialog->Boards().Select(&PaneAt(0));
    dialog->OnCommand(MenuCommand::kSineAnalysis);
    ASSERT_NE(dialog->SineAnalysisPanel(), nullptr);
    // Gives an empty string while the panel has no figures yet, so it can be polled before the
    // first analysis is done.
    const auto firstLine = [&] {
        const auto lines = dialog->SineAnalysisPanel()->View().FigureLines();
        return lines.empty() ? std::string() : lines.front();
    };
    dialog->OnCollect();
    ASSERT_TRUE(WaitUntil([&] { return firstLine().rfind("Samples: 1000", 0) == 0; })) << firstLine();
    // Pausing keeps the pane's 1000 samples in place, so the change awaited below can only come
    // from the selection.
    dialog->OnCollect();
    EXPECT_FALSE(PaneAt(0).Collecting());
    EXPECT_EQ(DisplayCount(), 0);
    dialog->Boards().Select(nullptr);
    // Searching backwards from position 0 matches only at the start, and any other text gives
    // npos. An empty line therefore passes too, as fits a board without samples.
    ASSERT_TRUE(WaitUntil([&] { return firstLine().rfind("Samples: 1000", 0) != 0; })) << firstLine();
}

// A pane's reference and bin width are its own, shown and edited in the
// window's fields while it is selected, and come back with its serial at the
// next start; the own board and the preferences file stay as they were.
TEST_F(SeveralBoardsWindow, APanesReferenceAndBinWidthAreKeptPerSerialAcrossARestart) {
    AddBoards(
        {"part=TZ48010C-2;noise=0", "part=TZ48016C-6;volts=1;noise=0", "part=TZ48018C-8;volts=-1;noise=0"});
    const std::string appData = qEnvironmentVariable("APPDATA").toStdString();
    const std::filesystem::path prefsFile = appData + "/VRL/tz4870/user_preferences.txt";
    const std::filesystem::path windowFile = appData + "/VRL/tz4870/window.ini";
    const auto read = [](const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Ends the window through its exit path, destroys it and builds a new one on the same
    // simulated boards. Pointers and references into the old window are invalid afterwards.
    const auto reopen = [&] {
        dialog->OnExit();
        dialog.reset();
        Open();
        ASSERT_EQ(dialog->Boards().Count(), 2u);
        ASSERT_TRUE(
            WaitUntil([&] { return PaneAt(0).Session().HasLink() && PaneAt(1).Session().HasLink(); }));
    };
    Open();
    ASSERT_TRUE(WaitUntil([&] { return PaneAt(0).Session().HasLink() && PaneAt(1).Session().HasLink(); }));
    const double ownReference = Control<CDoubleEdit>(MainControlId::kRefVoltage)->Value();
    // This restart comes before any edit, so the preferences read next were left by an ordinary
    // exit and the later comparison shows only what the edits changed.
    reopen();
    const std::string prefsBefore = read(prefsFile);
    // Looked up after the restart, since the fields of the earlier window are gone. After the
    // second restart they are looked up again for the same reason.
    auto* reference = Control<CDoubleEdit>(MainControlId::kRefVoltage);
    auto* binWidth = Control<LongEdit>(MainControlId::kBinWidth);

    // The selected pane's values in the fields, edited there.
    dialog->Boards().Select(&PaneAt(0));
    EXPECT_DOUBLE_EQ(reference->Value(), 4.096);
    reference->setText(QStringLiteral("2.5"));
    // setText only changes the text shown; Validate makes the field take it as its value.
    reference->Validate();
    binWidth->setText(QStringLiteral("4"));
    binWidth->Validate();
    Pump();
    dialog->Boards().Select(&PaneAt(1));
    EXPECT_DOUBLE_EQ(reference->Value(), 4.096) << "the other pane keeps its part's default";
    EXPECT_EQ(binWidth->Value(), 1);
    dialog->Boards().Select(nullptr);
    EXPECT_DOUBLE_EQ(reference->Value(), ownReference);
    EXPECT_EQ(binWidth->Value(), 1);
    // The edited pane is selected when the window closes. The fields must still show the own
    // board's reference after the restart, so the selection itself is not carried over.
    dialog->Boards().Select(&PaneAt(0));
    reopen();

    const QSettings kept(QString::fromStdString(windowFile.string()), QSettings::IniFormat);
    EXPECT_DOUBLE_EQ(kept.value("boards/HXSIM0002/refVoltage").toDouble(), 2.5);
    EXPECT_EQ(kept.value("boards/HXSIM0002/binWidth").toInt(), 4);
    // The second pane was selected but not edited, and a board left at its defaults gets no entry.
    EXPECT_FALSE(kept.contains("boards/HXSIM0003/refVoltage"));
    EXPECT_EQ(read(prefsFile), prefsBefore) << "the preference keys are the own board's, untouched";

    // Back with its serial: in its status line, its histogram and the fields.
    EXPECT_EQ(PaneAt(0).Settings(), (BoardSettings{2.5, 4}));
    EXPECT_EQ(PaneAt(1).Settings(), BoardSettings{});
    EXPECT_DOUBLE_EQ(Control<CDoubleEdit>(MainControlId::kRefVoltage)->Value(), ownReference);
    dialog->OnCommand(MenuCommand::kCollectAll);
    ASSERT_TRUE(WaitUntil([&] { return AllShowSamples(); }));
    dialog->OnCommand(MenuCommand::kPauseAll);
    // 1 V is code 3200 on the 16-bit part; at 2.5 V it reads 0.61035 V.
    EXPECT_TRUE(PaneAt(0).StatusText().startsWith(QStringLiteral("DC: 3200 (0.61035")))
        << PaneAt(0).StatusText().toStdString();
    // The unedited pane still converts with 4.096: -12800 × 20.48 / 262144 = -1 V. The first
    // pane's 2.5 shrinks its span to 12.5 V, and 3200 × 12.5 / 65536 gives the 0.61035.
    EXPECT_TRUE(PaneAt(1).StatusText().startsWith(QStringLiteral("DC: -12800 (-1 Volts)")))
        << PaneAt(1).StatusText().toStdString();
    dialog->Boards().Select(&PaneAt(0));
    EXPECT_DOUBLE_EQ(Control<CDoubleEdit>(MainControlId::kRefVoltage)->Value(), 2.5);
    EXPECT_EQ(Control<LongEdit>(MainControlId::kBinWidth)->Value(), 4);
}

}  // namespace

}  // namespace tz4870
