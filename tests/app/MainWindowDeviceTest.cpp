/*
 * Covers how the main window finds, loses and exchanges devices: through the idle poll, plug
 * events, the identity check of Collect, and the prompt shown when nothing is found. The last
 * three tests drive PollingUsbDriver without a window. It sets aside the devices opened during a
 * failed search and hides them from the listing until the retry interval has passed, they are
 * unplugged, or the failures are forgotten. Pump and WaitUntil run the window's events but do not
 * move the simulated clock, so tests of the retry interval advance that clock themselves.
 */
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <QLineEdit>

#include "MainWindowFixture.h"
#include "platform/hotplug/DeviceMonitor.h"
#include "platform/usb/PollingUsbDriver.h"
#include "platform/usb/SerialUsbDriver.h"
#include "ui/CDoubleEdit.h"
#include "ui/LongEdit.h"

namespace tz4870 {

namespace {

using MainWindowDeviceTest = MainWindowFixture;

constexpr const char* kPromptText =
    "Did not detect HX814, if it was removed and plugged in press OK.\nIf no device is plugged in press "
    "Cancel";

// A port held by another program: the box keeps its fixed text and says
// beside it which port refused and why, as tz4870-cli list does.
TEST_F(MainWindowDeviceTest, APortThatCannotBeOpenedIsNamedWithItsReason) {
    // A pseudo-terminal plays the serial port: the test keeps the master end and the driver is
    // given the path of the other end.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ::grantpt(master);
    ::unlockpt(master);
    const std::string path = ::ptsname(master);
    // A flock lock belongs to the open file, not to the process, so this second descriptor blocks
    // the driver although both are in one program. That is why the expected reason ends with "held
    // by this program". LOCK_NB makes a failure to lock show at once instead of waiting.
    const int holder = ::open(path.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);

    // The window is built by hand because it needs the real serial driver for this path in place
    // of the simulated one.
    dialog = std::make_unique<Ctz4870Dlg>(std::make_shared<SerialUsbDriver>(path), shell);
    dialog->OnCollect();
    ASSERT_EQ(shell.Boxes().size(), 1u);
    EXPECT_EQ(shell.Boxes()[0].request.title, "Device not found");
    EXPECT_EQ(
        shell.Boxes()[0].request.text,
        "Did not detect a valid device\nPlease plug in an valid device, or close the program to return to "
        "Tessara\n\nPORT1: device busy on " +
            path + ": held by this program");
    EXPECT_FALSE(dialog->Session().Collecting());
    // The window and its driver go before the descriptors are closed, so the port stays locked for
    // as long as they might use it.
    dialog->OnExit();
    dialog.reset();
    ::close(holder);
    ::close(master);
}

// The window opens with no device and idles first, so only the poll or a plug event can bring the
// link. Taking up the board also sets the caption, name and reference voltage, but starts no
// collection: the display count stays 0.
TEST_F(MainWindowDeviceTest, APlugWhileIdleIsTakenUpByPollingWithoutAMessage) {
    Open();
    Pump(std::chrono::milliseconds(50));
    AddBoard("part=TZ48078C-1");
    ASSERT_TRUE(WaitUntil([&] { return dialog->HasLink(); }));
    EXPECT_EQ(Caption(), "TZ48078C-1");
    EXPECT_EQ(Title()->NameText(), L"TZ48078C-1");
    EXPECT_EQ(Control<QLineEdit>(MainControlId::kRefVoltage)->text().toStdString(), "5");
    EXPECT_EQ(DisplayCount(), 0);
    EXPECT_TRUE(shell.Boxes().empty());
}

TEST_F(MainWindowDeviceTest, UnplugWhileIdleReleasesTheLinkAndKeepsTheName) {
    const std::string serial = AddBoard();
    Open();
    ASSERT_TRUE(dialog->HasLink());
    usb->Unplug(serial);
    // The link goes by itself, without Collect. The caption and title keep the last part name,
    // which is therefore no sign that a device is connected.
    ASSERT_TRUE(WaitUntil([&] { return !dialog->HasLink(); }));
    EXPECT_EQ(Caption(), "TZ48010C-2");
    EXPECT_EQ(Title()->NameText(), L"TZ48010C-2");
    usb->Plug(serial);
    ASSERT_TRUE(WaitUntil([&] { return dialog->HasLink(); }));
    EXPECT_TRUE(shell.Boxes().empty());
}

// The new board is noticed by the identity check of Collect, before any
// notification or poll has had a chance to run.
TEST_F(MainWindowDeviceTest, ABoardExchangedBetweenRunsIsAppliedAtCollect) {
    const std::string first = AddBoard();
    Open();
    CollectUntilSamples();
    // This call pauses. From here to the next OnCollect no events run; a Pump in between would let
    // the poll find the new board first, and the test would no longer exercise the identity check.
    dialog->OnCollect();
    usb->Unplug(first);
    AddBoard("part=TZ48076C-1;volts=1;noise=0");
    dialog->OnCollect();
    EXPECT_EQ(Caption(), "TZ48076C-1");
    EXPECT_EQ(Title()->NameText(), L"TZ48076C-1");
    EXPECT_EQ(Control<QLineEdit>(MainControlId::kRefVoltage)->text().toStdString(), "5");
    EXPECT_TRUE(dialog->Session().Collecting());
    EXPECT_TRUE(WaitUntil([&] { return DisplayCount() > 100; }));
    EXPECT_TRUE(shell.Boxes().empty());
}

// The histogram fields reach every code of the converter, and refuse the
// rest as they refuse any value out of range; the reference refuses 0.
TEST_F(MainWindowDeviceTest, FieldsFollowTheConvertersCodeRange) {
    // Each case types a value and gives what the field shows afterwards. The 20-bit part allows
    // centres from -1048576 to 1048576, which is 2 to the power 20, so 1048577 is pulled back to
    // the limit. The 12-bit part keeps the limit of 16384, so -16385 becomes -16384. A reference
    // of 0 becomes 0.001, the lowest value accepted.
    const struct {
        const char* part;
        std::int32_t field;
        const char* typed;
        double shown;
    } cases[] = {
        {"TZ48078C-1", MainControlId::kCenterBin, "-1048576", -1048576},  // 20 bits: the lowest code
        {"TZ48078C-1", MainControlId::kCenterBin, "1048577", 1048576},
        {"TZ48078C-1", MainControlId::kBinWidth, "262144", 262144},
        {"TZ48010C-2", MainControlId::kCenterBin, "-16384", -16384},  // 12 bits keep the wider field
        {"TZ48010C-2", MainControlId::kCenterBin, "-16385", -16384},
        {"TZ48010C-2", MainControlId::kRefVoltage, "0", 0.001},
        {"TZ48010C-2", MainControlId::kRefVoltage, "2.5", 2.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.part) + " " + c.typed);
        const std::string serial = AddBoard(std::string("part=") + c.part);
        Open();
        auto* field = Control<QLineEdit>(c.field);
        // Setting the text from code does not count as finishing an edit in Qt, so the check of
        // the range has to be called explicitly. A field in the table must be a CDoubleEdit or a
        // LongEdit, the two types handled here.
        field->setText(QString::fromUtf8(c.typed));
        // As leaving the field does.
        if (auto* volts = qobject_cast<CDoubleEdit*>(field))
            volts->Validate();
        else
            qobject_cast<LongEdit*>(field)->Validate();
        EXPECT_DOUBLE_EQ(field->text().toDouble(), c.shown);
        dialog->OnExit();
        dialog.reset();
        // The board is removed so that the next case finds only its own part on the bus.
        usb->Unplug(serial);
    }
}

TEST_F(MainWindowDeviceTest, PromptCancelledLeavesEverythingStoppedUntilADeviceArrives) {
    Open();
    // Answers are queued before the call that asks for them, since OnCollect returns only after
    // the prompt has been answered.
    shell.QueueAnswer(ShellAnswer::Cancel);
    dialog->OnCollect();
    ASSERT_EQ(shell.Boxes().size(), 1u);
    const MessageBoxRequest prompt = shell.Boxes()[0].request;
    EXPECT_EQ(prompt.title, "No HX814 detected");
    EXPECT_EQ(prompt.text, kPromptText);
    EXPECT_EQ(prompt.buttons, ShellButtons::OkCancel);
    EXPECT_FALSE(prompt.owner) << "the prompt has no owner window";
    // Cancel gives up at once: no waiting for a device, no run, and the poll timer is stopped as
    // well.
    EXPECT_TRUE(shell.Sleeps().empty());
    EXPECT_FALSE(dialog->Session().Collecting());
    EXPECT_FALSE(dialog->IsTimerRunning());

    AddBoard();
    Pump();
    EXPECT_FALSE(dialog->HasLink()) << "nothing polls while the timer is stopped";
    // Replugging raises a plug event, which reaches the window without the timer. It brings the
    // link and also sets the poll going again.
    usb->Unplug("HXSIM0001");
    usb->Plug("HXSIM0001");
    ASSERT_TRUE(WaitUntil([&] { return dialog->HasLink(); }));
    EXPECT_TRUE(dialog->IsTimerRunning());
}

TEST_F(MainWindowDeviceTest, PromptOkWithoutADeviceWaitsTwiceThenGivesUp) {
    AppSettings settings;
    // The address from the settings must appear at the end of the final message, so a recognisable
    // one is set before opening.
    settings.supportAddress = "help@example.org";
    Open(settings);
    // One answer is queued, for the prompt; the box that follows offers nothing but OK.
    shell.QueueAnswer(ShellAnswer::Ok);
    dialog->OnCollect();
    // After OK the window looks for a device following a wait of 1500 ms and again after a further
    // 2500 ms, four seconds in all, before it gives up with the second box.
    EXPECT_EQ(shell.Sleeps(), (std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(1500),
                                                                      std::chrono::milliseconds(2500)}));
    ASSERT_EQ(shell.Boxes().size(), 2u);
    EXPECT_EQ(shell.Boxes()[1].request.title, "No HX814 detected");
    EXPECT_EQ(
        shell.Boxes()[1].request.text,
        "Sorry, still cannot detect device, try removing the device and restarting the application.  If "
        "the problem persists, contact help@example.org");
    EXPECT_EQ(shell.Boxes()[1].request.buttons, ShellButtons::Ok);
    EXPECT_FALSE(dialog->Session().Collecting());
    EXPECT_FALSE(dialog->IsTimerRunning());
}

TEST_F(MainWindowDeviceTest, PromptOkAfterPluggingInStartsCollecting) {
    Open();
    shell.QueueAnswer(ShellAnswer::Ok);
    // The controller shows up while the prompt waits.
    shell.OnSleep([&](std::chrono::milliseconds) {
        // The handler runs on every wait, so it does nothing once the board is there and cannot
        // add a second one.
        if (usb->Stats("HXSIM0001").present) return;
        AddBoard();
    });
    dialog->OnCollect();
    // The board appears during the first wait and is found right after it, so the second wait and
    // the closing message are both skipped.
    EXPECT_EQ(shell.Sleeps().size(), 1u);
    EXPECT_EQ(shell.Boxes().size(), 1u);
    EXPECT_TRUE(dialog->Session().Collecting());
    EXPECT_EQ(Caption(), "TZ48010C-2");
    EXPECT_TRUE(dialog->IsTimerRunning());
    EXPECT_TRUE(WaitUntil([&] { return !StatusText().empty(); }));
}

// Reset without a device goes through the same prompt as Collect, and the link found there is kept
// and applied to the window, though no collection is requested.
TEST_F(MainWindowDeviceTest, ResetWithoutDeviceAsksAndAppliesThePromptsLink) {
    Open();
    shell.QueueAnswer(ShellAnswer::Ok);
    shell.OnSleep([&](std::chrono::milliseconds) { AddBoard("part=TZ48016C-6"); });
    dialog->OnReset();
    EXPECT_TRUE(dialog->HasLink());
    EXPECT_EQ(Caption(), "TZ48016C-6");
    // The scale comes from the part just found: 4.096 / 65536 is 0.0000625 V, and five times that
    // is 0.0003125 V per code.
    EXPECT_DOUBLE_EQ(dialog->DisplayScale(), 4.096 / 65536 * 5);
    EXPECT_TRUE(dialog->IsTimerRunning());
}

// A serial device that is not a controller costs seconds of resets per probe;
// it is probed once, then passed over for a while (the simulated clock stands
// still here), while a controller plugged in later is still found.
TEST_F(MainWindowDeviceTest, ADeviceThatFailedTheProbeIsNotProbedOnEveryTick) {
    const std::string stranger = AddBoard("fault=nocontroller");
    Open();
    // The number of opens in the driver's statistics is the measure of probing. It must be above 0
    // here, or an unchanged count later would prove nothing.
    const int opensAfterStart = usb->Stats(stranger).opens;
    EXPECT_GT(opensAfterStart, 0);
    Pump(std::chrono::milliseconds(200));
    EXPECT_EQ(usb->Stats(stranger).opens, opensAfterStart);

    AddBoard();
    // The good board is linked while the stranger's count stays the same, so the search went past
    // the stranger without opening it.
    ASSERT_TRUE(WaitUntil([&] { return dialog->HasLink(); }));
    EXPECT_EQ(usb->Stats(stranger).opens, opensAfterStart);
    EXPECT_TRUE(shell.Boxes().empty());
}

TEST_F(MainWindowDeviceTest, AStrangerIsProbedAgainAfterBeingReplugged) {
    const std::string stranger = AddBoard("fault=nocontroller");
    Open();
    Pump(std::chrono::milliseconds(50));
    const int opens = usb->Stats(stranger).opens;
    usb->Unplug(stranger);
    // Gives the window time to notice that the device is gone. Its set-aside entry falls away with
    // the unplugging, and only then does plugging it in count as a new chance.
    Pump(std::chrono::milliseconds(50));
    usb->Plug(stranger);
    ASSERT_TRUE(WaitUntil([&] { return usb->Stats(stranger).opens > opens; }));
    Pump(std::chrono::milliseconds(100));
    EXPECT_LE(usb->Stats(stranger).opens, opens + 3) << "once more, not on every tick";
}

// The simulated clock only moves when told to (or by the probes' own
// time-outs), so the retry interval is passed exactly.
void AdvanceClock(SimulatedUsbDriver& usb, std::chrono::milliseconds duration) {
    // Sleeping on a virtual clock moves its time forward without real waiting. The driver must
    // therefore have been created in virtual mode. The clock counts in microseconds, so 1 ms
    // becomes 1000.
    usb.Clock().SleepForUs(std::chrono::duration_cast<std::chrono::microseconds>(duration).count());
}

// A board fitted late, swapped, or slow to greet: its first probe fails, and
// the idle poll takes it up on a later tick without Collect or a replug.
TEST_F(MainWindowDeviceTest, AControllerFailingItsFirstProbeIsTakenUpByTheIdlePoll) {
    // One failed search opens the device twice: the probe, and its reset.
    const std::string serial = AddBoard("part=TZ48078C-1;fault=silent:2");
    // Opening the window runs the first search, which uses up both silent answers: two opens, no
    // link. The third open, after the retry interval, is the first that can succeed.
    Open();
    Pump(std::chrono::milliseconds(50));
    EXPECT_FALSE(dialog->HasLink());
    EXPECT_EQ(usb->Stats(serial).opens, 2);

    AdvanceClock(*usb, PollingUsbDriver::kRetryInterval);
    ASSERT_TRUE(WaitUntil([&] { return dialog->HasLink(); }));
    EXPECT_EQ(Caption(), "TZ48078C-1");
    EXPECT_EQ(Title()->NameText(), L"TZ48078C-1");
    EXPECT_TRUE(shell.Boxes().empty());
}

// The controller stays on the bus while its board is exchanged: no plug
// event tells of it. With a link open, Collect's identity check finds the new
// board; without one (the old board was pulled first), the idle poll does.
TEST_F(MainWindowDeviceTest, ABoardSwappedUnderAPluggedControllerIsShownWithItsNewPart) {
    const std::string serial = AddBoard();
    Open();
    ASSERT_TRUE(dialog->HasLink());
    usb->SwapBoard(serial, SimulationConfig::Parse("part=TZ48076C-1;volts=1;noise=0"));
    // The swap sent no event and the link still looks open, so the caption can change only because
    // Collect asks the board who it is.
    dialog->OnCollect();
    EXPECT_EQ(Caption(), "TZ48076C-1");
    EXPECT_TRUE(dialog->Session().Collecting());
    // Pauses the run, so that the second half starts from an idle window.
    dialog->OnCollect();
    ASSERT_TRUE(WaitUntil([&] { return !dialog->Session().WorkerRunning(); }));

    // Now the link is lost first: the device comes back with nothing usable on it, fails its probe
    // and is set aside. The good board fitted after that stays unseen until the interval has
    // passed, as the replug is already over.
    usb->SwapBoard(serial, SimulationConfig::Parse("fault=nocontroller"));
    usb->Unplug(serial);
    ASSERT_TRUE(WaitUntil([&] { return !dialog->HasLink(); }));
    usb->Plug(serial);
    Pump(std::chrono::milliseconds(50));
    EXPECT_FALSE(dialog->HasLink());
    usb->SwapBoard(serial, SimulationConfig::Parse("part=TZ48078C-1"));
    AdvanceClock(*usb, PollingUsbDriver::kRetryInterval);
    ASSERT_TRUE(WaitUntil([&] { return dialog->HasLink(); }));
    EXPECT_EQ(Caption(), "TZ48078C-1");
    EXPECT_TRUE(shell.Boxes().empty());
}

// A device that never answers is probed again once per retry interval, never
// on every tick, however long the window waits.
TEST_F(MainWindowDeviceTest, ADeviceThatAlwaysFailsIsTriedAtTheBoundedRate) {
    const std::string stranger = AddBoard("fault=nocontroller");
    Open();
    Pump(std::chrono::milliseconds(50));
    // The cost of one failed probe is measured here rather than written as a constant, so the test
    // does not depend on how many opens a probe takes.
    const int opensPerProbe = usb->Stats(stranger).opens;
    ASSERT_GT(opensPerProbe, 0);

    // The first probe was made on opening, so round counts from the second. With two opens per
    // probe the total would be 2 before the interval ends in round 2 and 4 after it, then 6 and 8
    // in the next rounds.
    for (int round = 2; round <= 4; ++round) {
        // Stopping 1 ms short and then adding that 1 ms pins the retry to the interval itself:
        // neither earlier nor more than once.
        AdvanceClock(*usb, PollingUsbDriver::kRetryInterval - std::chrono::milliseconds(1));
        Pump(std::chrono::milliseconds(60));
        EXPECT_EQ(usb->Stats(stranger).opens, (round - 1) * opensPerProbe) << "retried too early";
        AdvanceClock(*usb, std::chrono::milliseconds(1));
        ASSERT_TRUE(WaitUntil([&] { return usb->Stats(stranger).opens == round * opensPerProbe; }));
        Pump(std::chrono::milliseconds(60));
        EXPECT_EQ(usb->Stats(stranger).opens, round * opensPerProbe) << "more than once per interval";
    }
    EXPECT_FALSE(dialog->HasLink());
    EXPECT_TRUE(shell.Boxes().empty());
}

TEST(PollingUsbDriverTest, AFailedDeviceIsListedAgainAfterTheRetryInterval) {
    auto usb = std::make_shared<SimulatedUsbDriver>(SimClock::Mode::Virtual);
    const std::string stranger = usb->AddController(SimulationConfig::Parse("fault=nocontroller"));
    std::chrono::microseconds now{5'000'000};
    // The time source is a function reading the local now, so the test sets the time exactly and
    // the driver sees each change at its next call.
    PollingUsbDriver polling(usb, [&] { return now; });

    // A device is set aside by this sequence: begin a search, open the device, end the search with
    // false.
    polling.BeginSearch();
    UsbHandle handle = kNoUsbHandle;
    ASSERT_EQ(polling.OpenBySerialNumber(stranger, handle), kUsbOk);
    polling.Close(handle);
    polling.EndSearch(false);

    std::uint32_t count = 0;
    // One microsecond before the interval the device is still hidden and the count is 0. At
    // exactly the interval it is listed again, so the limit is inclusive, and its entry is gone
    // from the set-aside list.
    now += PollingUsbDriver::kRetryInterval - std::chrono::microseconds(1);
    ASSERT_EQ(polling.CountDevices(count), kUsbOk);
    EXPECT_EQ(count, 0u);
    now += std::chrono::microseconds(1);
    ASSERT_EQ(polling.CountDevices(count), kUsbOk);
    EXPECT_EQ(count, 1u);
    EXPECT_TRUE(polling.SetAside().empty());
}

TEST(PollingUsbDriverTest, SetAsideDevicesDisappearFromTheListingUntilUnplugged) {
    auto usb = std::make_shared<SimulatedUsbDriver>(SimClock::Mode::Virtual);
    const std::string stranger = usb->AddController(SimulationConfig::Parse("fault=nocontroller"));
    const std::string controller = usb->AddController(SimulationConfig::Parse("part=TZ48012C-4"));
    PollingUsbDriver polling(usb);

    polling.BeginSearch();
    UsbHandle handle = kNoUsbHandle;
    ASSERT_EQ(polling.OpenBySerialNumber(stranger, handle), kUsbOk);
    polling.Close(handle);
    polling.EndSearch(false);
    EXPECT_EQ(polling.SetAside(), std::set<std::string>{stranger});

    // The listing is renumbered without the hidden device: the good controller, added second, now
    // has index 0, and index 1 is out of range.
    std::uint32_t count = 0;
    ASSERT_EQ(polling.CountDevices(count), kUsbOk);
    ASSERT_EQ(count, 1u);
    std::string serial;
    ASSERT_EQ(polling.GetSerialNumber(0, serial), kUsbOk);
    EXPECT_EQ(serial, controller);
    EXPECT_NE(polling.GetSerialNumber(1, serial), kUsbOk);

    usb->Unplug(stranger);
    // Counting the devices while the stranger is absent clears its entry, so after being plugged
    // in again it is listed at once, without waiting for the retry interval.
    ASSERT_EQ(polling.CountDevices(count), kUsbOk);
    EXPECT_TRUE(polling.SetAside().empty());
    usb->Plug(stranger);
    ASSERT_EQ(polling.CountDevices(count), kUsbOk);
    EXPECT_EQ(count, 2u);
}

TEST(PollingUsbDriverTest, ASuccessfulSearchSetsNothingAsideAndForgettingClearsAll) {
    auto usb = std::make_shared<SimulatedUsbDriver>(SimClock::Mode::Virtual);
    const std::string controller = usb->AddController(SimulationConfig{});
    PollingUsbDriver polling(usb);
    UsbHandle handle = kNoUsbHandle;

    polling.BeginSearch();
    polling.OpenBySerialNumber(controller, handle);
    // The same open counts differently by how its search ends: true sets nothing aside, while
    // false below sets aside what was opened since BeginSearch.
    polling.EndSearch(true);
    EXPECT_TRUE(polling.SetAside().empty());

    polling.BeginSearch();
    polling.OpenBySerialNumber(controller, handle);
    polling.EndSearch(false);
    EXPECT_FALSE(polling.SetAside().empty());
    polling.ForgetFailures();
    EXPECT_TRUE(polling.SetAside().empty());

    // Opens outside a search (a worker's reset) set nothing aside.
    polling.OpenBySerialNumber(controller, handle);
    // No search was begun, so even an end with false has nothing to set aside. The device opened
    // in the earlier search must not be remembered either.
    polling.EndSearch(false);
    EXPECT_TRUE(polling.SetAside().empty());
}

}  // namespace

}  // namespace tz4870
