/*
 * Drives the main window through collecting, pausing, resetting, failing and closing, with a
 * simulated USB driver behind it. A test adds a board, opens the window and calls its handlers
 * directly; a worker then reads samples while the test runs events until a condition holds.
 * OnCollect is a toggle, so what a call does depends on whether a collection is running at that
 * moment. Message boxes are recorded by the shell, and the tests read their titles and texts from
 * there. The driver, shell and window belong to the fixture, and the tests that need them fresh
 * for each case renew them in their loops.
 */
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <algorithm>

#include "MainWindowFixture.h"
#include "app/MainMenu.h"
#include "ui/COptionsDlg.h"

namespace tz4870 {

namespace {

using MainWindowCollectTest = MainWindowFixture;

// A 12-bit part has 4096 codes, so with a reference of 4.096 V one code is 1 mV and 2.048 V reads
// as 2048. All samples are equal without noise, which makes the RMS value exactly 0 and puts the
// centre bin on the same code.
TEST_F(MainWindowCollectTest, CollectFillsTheStatusLineAndThePlots) {
    AddBoard();
    Open();
    CollectUntilSamples();
    EXPECT_EQ(CollectButton()->text().toStdString(), "Pause");
    EXPECT_EQ(CollectButton()->toolTip().toStdString(), "Pause collection");
    // 2.048 V on a 12-bit part with a 4.096 V reference, no noise.
    EXPECT_EQ(StatusText(), L"DC: 2048 (2.048 Volts), RMS Noise 0");
    EXPECT_EQ(Control<QLineEdit>(MainControlId::kCenterBin)->text().toStdString(), "2048");
    EXPECT_FALSE(dialog->GetLinePlot().yValues.empty());
    EXPECT_FALSE(dialog->GetHistogramPlot().yValues.empty());
    EXPECT_TRUE(shell.Boxes().empty());
}

// The unit changes the value in parentheses (the rounded code times the
// scale), never the RMS noise, which stays in codes.
// A board gone silent since its link was opened would hold Collect for the
// seconds its resets take: the check runs beside the window, which meanwhile
// runs its events (here a close, which ends the check at once).
TEST_F(MainWindowCollectTest, TheLinkCheckBeforeARunLeavesTheWindowItsEvents) {
    // The board runs on a real clock of its own, so its time-outs take real time and leave room
    // for the timer below to fire.
    const std::string serial =
        usb->AddControllerWithOwnClock(SimulationConfig::Parse("part=TZ48010C-2;clock=real"));
    Open();
    ASSERT_TRUE(dialog->HasLink());
    // The swap comes after the link is open, so the window still believes in its board when
    // Collect starts the check.
    usb->SwapBoard(serial, SimulationConfig::Parse("part=TZ48010C-2;clock=real;fault=silent:1000000"));
    bool collectReturned = false;
    bool ranDuringCollect = false;
    // The timer can fire only if something inside OnCollect runs the event loop. If the check
    // blocked the window, the callback would not have run by the time OnCollect returns, and
    // ranDuringCollect would stay false.
    QTimer::singleShot(20, dialog.get(), [&] {
        ranDuringCollect = !collectReturned;
        dialog->OnExit();
    });
    dialog->OnCollect();
    // Set directly after the call, so that a callback running later than OnCollect is told apart
    // from one running inside it.
    collectReturned = true;
    EXPECT_TRUE(ranDuringCollect);
    EXPECT_FALSE(dialog->Session().Collecting());
    EXPECT_TRUE(shell.Boxes().empty());
}

// Runs the same samples through each unit. The scale is 0.001 V per code for Volts, giving 2048 *
// 0.001 = 2.048; for PPM it is 1000000 / 4096, giving 2048 / 4096 * 1000000 = 500000. Counts has
// nothing to convert and drops the parentheses.
TEST_F(MainWindowCollectTest, StatusLineInEachUnit) {
    struct Case {
        DisplayUnits units;
        const wchar_t* text;
    };
    const Case cases[] = {
        {DisplayUnits::Volts, L"DC: 2048 (2.048 Volts), RMS Noise 0"},
        {DisplayUnits::Counts, L"DC: 2048, RMS Noise 0"},
        {DisplayUnits::Ppm, L"DC: 2048 (500000 PPM), RMS Noise 0"},
    };
    AddBoard();
    Open();
    for (const Case& c : cases) {
        // The choice is written into the dialog object and applied while the window is idle; the
        // Pause at the end of each round keeps that true for the next one.
        dialog->OptionsDialog().unitsChoice = UnitsId(c.units);
        dialog->ApplyOptions();
        CollectUntilSamples();
        // Pause rewrites the status line from the samples collected.
        dialog->OnCollect();
        EXPECT_EQ(StatusText(), c.text);
    }
}

// Space starts and pauses the collection wherever the focus is, except in
// a field, which takes it as text.
TEST_F(MainWindowCollectTest, SpaceCollectsAndPausesUnlessAFieldIsBeingEdited) {
    AddBoard();
    Open();
    dialog->show();
    QApplication::setActiveWindow(dialog.get());
    // Key events below go to the application's focus widget, which exists only while the window is
    // active, so the test stops here if activation fails.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));

    CollectButton()->setFocus();
    // A focused button already turns Space into a click. Were the window to act on the same key as
    // well, the two would start and then pause the collection, and the next check would fail.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(dialog->Session().Collecting()) << "Space on the focused button is still Collect";
    ASSERT_TRUE(WaitUntil([&] { return DisplayCount() > 0; }));
    // The second Space goes to a panel that is neither button nor field, so here the window itself
    // has to handle it.
    Control(MainControlId::kLinePanel)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_FALSE(dialog->Session().Collecting());

    // The collection is paused at this point, so a Space that slipped past the field would start
    // it and show up in the check.
    auto* refVoltage = Control<QLineEdit>(MainControlId::kRefVoltage);
    refVoltage->setFocus();
    QTest::keyClick(refVoltage, Qt::Key_Space);
    EXPECT_FALSE(dialog->Session().Collecting()) << "the field had the key";
    dialog->hide();
}

// The settings are reachable by button and by menu under separate identifiers, so both sets are
// checked, once while collecting and once after Pause. Reset has to stay available during a run.
TEST_F(MainWindowCollectTest, SettingsAreDisabledWhileCollectingAndBackAfterPause) {
    AddBoard();
    Open();
    CollectUntilSamples();
    for (int id : {MainControlId::kColors, MainControlId::kOptions, MainControlId::kDataLogging})
        EXPECT_FALSE(Control(id)->isEnabled()) << id;
    for (int id : {MenuCommand::kColors, MenuCommand::kOptions, MenuCommand::kDataLogging})
        EXPECT_FALSE(dialog->Menu().IsEnabled(id)) << id;
    EXPECT_TRUE(Control(MainControlId::kReset)->isEnabled());

    dialog->OnCollect();
    EXPECT_FALSE(dialog->Session().Collecting());
    EXPECT_FALSE(dialog->Session().WorkerRunning()) << "Pause returns only once the worker has finished";
    EXPECT_EQ(CollectButton()->text().toStdString(), "Collect");
    EXPECT_EQ(CollectButton()->toolTip().toStdString(), "Start collecting");
    for (int id : {MainControlId::kColors, MainControlId::kOptions, MainControlId::kDataLogging})
        EXPECT_TRUE(Control(id)->isEnabled()) << id;
    for (int id : {MenuCommand::kColors, MenuCommand::kOptions, MenuCommand::kDataLogging})
        EXPECT_TRUE(dialog->Menu().IsEnabled(id)) << id;

    // The count is taken after Pause and compared once pending events have run, so a sample still
    // queued for the window would be noticed.
    const int count = DisplayCount();
    Pump();
    EXPECT_EQ(DisplayCount(), count) << "no sample after Pause";
    EXPECT_TRUE(dialog->HasLink());
    EXPECT_TRUE(dialog->IsTimerRunning());
}

// Reset during a run clears what is shown without stopping the worker. The display may fill again
// at once, so the count is only required to be below the 1000 reached before, not to be 0.
TEST_F(MainWindowCollectTest, ResetWhileCollectingEmptiesThePlotsAndCollectionGoesOn) {
    AddBoard();
    Open();
    CollectUntilSamples(1000);
    const auto servedBefore = usb->Stats("HXSIM0001").samplesServed;
    dialog->OnReset();
    EXPECT_LT(DisplayCount(), 1000);
    EXPECT_TRUE(dialog->Session().Collecting());
    // The driver's own count of samples served shows that the worker is still reading; the display
    // count alone could rise from samples read before the reset.
    EXPECT_TRUE(WaitUntil([&] { return usb->Stats("HXSIM0001").samplesServed > servedBefore + 100; }));
    EXPECT_TRUE(shell.Boxes().empty());
}

TEST_F(MainWindowCollectTest, ResetWhileIdleClearsTheDisplayButKeepsTheStatistics) {
    AddBoard();
    Open();
    CollectUntilSamples();
    dialog->OnCollect();
    dialog->OnReset();
    EXPECT_EQ(DisplayCount(), 0);
    EXPECT_TRUE(dialog->GetLinePlot().yValues.empty());
    // The mean of 2048 survives although the plots are empty: an idle reset touches the display,
    // not the session's statistics.
    EXPECT_DOUBLE_EQ(dialog->Session().Snapshot().mean, 2048.0);
    EXPECT_TRUE(dialog->IsTimerRunning());
}

// What the user sees when the controller is there but unusable, from Collect
// and from Reset.
TEST_F(MainWindowCollectTest, HardwareErrorsOfCollectAndReset) {
    // One simulated fault with the boxes it leads to. Collect gives the same title for all three
    // faults, while Reset tells them apart. The texts are compared character by character, so a
    // change of wording in the program has to be made here too.
    struct Case {
        const char* fault;
        const char* collectTitle;
        const char* resetTitle;
        const char* resetText;
    };
    const Case cases[] = {
        {"noprefix", "Device not found", "Device not found",
         "Did not detect a valid device\nPlease plug in an valid device, or close the program to return to "
         "Tessara"},
        {"nocontroller", "Device not found", "Reset Error", "An error occured while reseting the device"},
        {"openfail:0", "Device not found", "Unknown Error",
         "An unknown error occured in Ctz4870Dlg::OnReset()"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // A new driver and an emptied record for each fault keep the previous board and its boxes
        // out of this round.
        usb = std::make_shared<SimulatedUsbDriver>(SimClock::Mode::Virtual);
        shell.ClearRecords();
        AddBoard(std::string("fault=") + c.fault);
        Open();
        dialog->OnCollect();
        dialog->OnReset();
        const auto boxes = shell.Boxes();
        // Exactly two boxes, in call order: index 0 comes from Collect and index 1 from Reset.
        // ASSERT protects the indexing below.
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0].request.title, c.collectTitle);
        EXPECT_EQ(boxes[1].request.title, c.resetTitle);
        EXPECT_EQ(boxes[1].request.text, c.resetText);
        for (const auto& box : boxes) {
            EXPECT_EQ(box.request.icon, ShellIcon::Error);
            EXPECT_EQ(box.request.buttons, ShellButtons::Ok);
            EXPECT_TRUE(box.request.owner) << "owned by the main window";
        }
        EXPECT_FALSE(dialog->Session().Collecting());
        EXPECT_FALSE(dialog->HasLink());
        // The timer has to survive both errors, since the idle poll that finds a later device
        // depends on it.
        EXPECT_TRUE(dialog->IsTimerRunning());
        dialog->OnExit();
        dialog.reset();
    }
}

TEST_F(MainWindowCollectTest, UnplugWhileCollectingShowsOneErrorAndReturnsToIdle) {
    const std::string serial = AddBoard();
    Open();
    CollectUntilSamples();
    usb->Unplug(serial);
    ASSERT_TRUE(WaitUntil([&] { return !shell.Boxes().empty(); }));
    // Events keep running for a while after the first box, so that a second report of the same
    // failure would have time to appear.
    Pump(std::chrono::milliseconds(200));

    ASSERT_EQ(shell.Boxes().size(), 1u);
    EXPECT_EQ(shell.Boxes()[0].request.title, "Collection Error");
    EXPECT_EQ(shell.Boxes()[0].request.text, "There was an error reading the data durring the collection.");
    EXPECT_EQ(CollectButton()->text().toStdString(), "Collect");
    EXPECT_EQ(CollectButton()->toolTip().toStdString(), "Start collecting");
    EXPECT_TRUE(Control(MainControlId::kOptions)->isEnabled());
    // The worker has finished (read first: it released the link before).
    EXPECT_FALSE(dialog->Session().WorkerRunning());
    EXPECT_FALSE(dialog->HasLink());
    EXPECT_GT(DisplayCount(), 0) << "the samples already shown stay";
    EXPECT_EQ(Caption(), "TZ48010C-2") << "the caption keeps the last part name";

    EXPECT_FALSE(StatusText().empty());

    // Plugged back in while idle: taken up by the poll, display cleared, the
    // status line too, since the samples it described are gone.
    usb->Plug(serial);
    // The link comes back without a call to OnCollect, and the number of boxes stays at the one
    // shown for the failure.
    ASSERT_TRUE(WaitUntil([&] { return dialog->HasLink(); }));
    EXPECT_EQ(DisplayCount(), 0);
    EXPECT_EQ(StatusText(), L"");
    EXPECT_EQ(shell.Boxes().size(), 1u);
}

TEST_F(MainWindowCollectTest, AFailingResetAtTheStartIsReportedAsSuch) {
    AddBoard("fault=hello:5");
    Open();
    // The fault must let the window open its link and strike only at the reset that begins a run;
    // otherwise Collect would report a missing device instead.
    ASSERT_TRUE(dialog->HasLink());
    dialog->OnCollect();
    // Waits for the box and for the end of the worker, as either may come first.
    ASSERT_TRUE(WaitUntil([&] { return !shell.Boxes().empty() && !dialog->Session().WorkerRunning(); }));
    Pump();
    EXPECT_EQ(BoxTitles(), std::vector<std::string>{"Collection Error"});
    EXPECT_EQ(shell.Boxes()[0].request.text, "There was an error reseting device at start of collection.");
    EXPECT_EQ(CollectButton()->text().toStdString(), "Collect");
}

// Pause and closing must come back however the worker ends, even while it is
// failing and its report is still on its way. A Pause that arrives after the
// worker has failed finds the window idle and counts as Collect.
TEST_F(MainWindowCollectTest, PauseAndCloseDuringAFailingWorkerNeverHang) {
    // Five failure points, each with Pause and with close, make ten rounds. Varying the point lets
    // the failure fall before, around or after the moment the user acts.
    for (const int samples : {0, 1, 5, 50, 500}) {
        for (const bool close : {false, true}) {
            SCOPED_TRACE(std::to_string(samples) + (close ? " close" : " pause"));
            usb = std::make_shared<SimulatedUsbDriver>(SimClock::Mode::Virtual);
            AddBoard("fault=unplug:" + std::to_string(samples));
            Open();
            dialog->OnCollect();
            if (close) {
                dialog->close();
                EXPECT_FALSE(dialog->Session().WorkerRunning());
            } else {
                dialog->OnCollect();
                // If the first call found a run in progress, it paused it and this one is skipped.
                // If the worker had already failed, the first call started a new run, which this
                // one ends.
                if (dialog->Session().Collecting()) dialog->OnCollect();
                EXPECT_FALSE(dialog->Session().WorkerRunning());
            }
            EXPECT_FALSE(dialog->Session().Collecting());
            // Running events delivers a report that was still queued when the worker ended, so the
            // counts below include it.
            Pump(std::chrono::milliseconds(30));
            const auto titles = BoxTitles();
            // None is right when Pause came before the failure and one when it came after; two
            // would mean the same failure was reported twice.
            EXPECT_LE(std::count(titles.begin(), titles.end(), "Collection Error"), 1);
            if (close) {
                EXPECT_TRUE(titles.empty()) << "no box after the window has closed";
            }
            dialog.reset();
            shell.ClearRecords();
        }
    }
}

TEST_F(MainWindowCollectTest, ClosingWhileCollectingStopsTheWorkerFirst) {
    AddBoard();
    Open();
    CollectUntilSamples();
    dialog->close();
    EXPECT_FALSE(dialog->Session().WorkerRunning());
    EXPECT_FALSE(dialog->IsTimerRunning());
    EXPECT_FALSE(dialog->isVisible());
    // Closing must also stop delivery to the display, so the count may not move while pending
    // events run.
    const int count = DisplayCount();
    Pump();
    EXPECT_EQ(DisplayCount(), count);
}

TEST_F(MainWindowCollectTest, ExitFromTheMenuShutsDownLikeClosing) {
    AddBoard();
    Open();
    // The connection outlives this body: TearDown closes the window again.
    auto finished = std::make_shared<bool>(false);
    QObject::connect(dialog.get(), &QDialog::finished, [finished] { *finished = true; });
    CollectUntilSamples();
    // The exit command goes through the menu's dispatcher, yet must end like closing: the dialog
    // emits finished, and the worker and timer have both stopped by the time the call returns.
    dialog->OnCommand(MenuCommand::kExit);
    EXPECT_TRUE(*finished);
    EXPECT_FALSE(dialog->Session().WorkerRunning());
    EXPECT_FALSE(dialog->IsTimerRunning());
}

}  // namespace

}  // namespace tz4870
