/*
 * Exercises the main window from its construction to its first settled state: the caption,
 * reference voltage and scale it takes from the board found, the search that runs beside it, and
 * the identifiers, texts and geometry of its controls. A typical test puts a board on the
 * simulated bus, calls Open, which returns once the first search has been taken up, and then reads
 * the widgets. The board must come first, because the window starts searching as soon as it is
 * built. HeldProbeDriver stops that search in the middle of a write, so that the state before the
 * answer can be examined.
 */
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "MainWindowFixture.h"
#include "app/MainMenu.h"

namespace tz4870 {

namespace {

using MainWindowStartTest = MainWindowFixture;

// With an empty bus the search ends without a link. The window may say so in its caption and title
// but not in a message box, and the reference field keeps its default.
TEST_F(MainWindowStartTest, WithoutDeviceTheWindowOpensSilentlyAndKeepsPolling) {
    Open();
    EXPECT_EQ(Caption(), "No Device (Tessara - tz4870)");
    EXPECT_EQ(Title()->NameText(), L"NoDevice");
    EXPECT_FALSE(dialog->HasLink());
    EXPECT_TRUE(dialog->IsTimerRunning());
    EXPECT_EQ(Control<QLineEdit>(MainControlId::kRefVoltage)->text().toStdString(), "4.096");
    // Gives the timer about 100 ms more, so that a box or a link caused by later ticks, and not
    // just by the first search, would show in the two checks below.
    Pump();
    EXPECT_TRUE(shell.Boxes().empty());
    EXPECT_FALSE(dialog->HasLink());
}

TEST_F(MainWindowStartTest, WithDeviceThePartNameIsShownAndTheReferenceFollowsThePart) {
    struct Case {
        const char* part;
        const char* refVoltage;
        double scale;  // volts per code
    };
    // Each scale is the reference divided by the number of codes, times a factor where the part
    // has one: 4.096 / 4096 is 1 mV per code, 4.096 / 65536 * 5 is 0.3125 mV, and 5 / 2^20 * 4 is
    // about 0.0191 mV.
    const Case cases[] = {
        {"TZ48010C-2", "4.096", 4.096 / 4096},
        {"TZ48016C-6", "4.096", 4.096 / 65536 * 5},
        {"TZ48076C-1", "5", 5.0 / (1 << 20) * 4},
        {"TZ48078C-1", "5", 5.0 / (1 << 20) * 2},
    };
    for (const Case& c : cases) {
        // A new driver for each part leaves the previous board off the bus, so the search can find
        // only the one under test.
        usb = std::make_shared<SimulatedUsbDriver>(SimClock::Mode::Virtual);
        AddBoard(std::string("part=") + c.part);
        Open();
        EXPECT_EQ(Caption(), c.part);
        EXPECT_EQ(Title()->NameText(), QString::fromUtf8(c.part).toStdWString());
        EXPECT_EQ(Control<QLineEdit>(MainControlId::kRefVoltage)->text().toStdString(), c.refVoltage) << c.part;
        EXPECT_DOUBLE_EQ(dialog->DisplayScale(), c.scale) << c.part;
        EXPECT_TRUE(shell.Boxes().empty());
        // Closes this window before the next pass. Open builds the new window before the pointer
        // lets go of the old one, so otherwise two would exist at the same time.
        dialog->OnExit();
        dialog.reset();
    }
}

// A controller that keeps its first answer until the test lets it go, as one
// slow to answer its probe does for seconds.
class HeldProbeDriver : public SimulatedUsbDriver {
  public:
    HeldProbeDriver() : SimulatedUsbDriver(SimClock::Mode::Virtual) {}
    // Holds the calling thread at its first write until Release. The released flag is never
    // cleared, so later writes pass straight through.
    int Write(UsbHandle handle, const void* data, std::size_t count, std::size_t& written) override {
        {
            std::unique_lock lock(mutex);
            held = true;
            // Both waits share one condition variable, so everyone is woken and rechecks its own
            // flag; waking a single waiter could pick the wrong one.
            changed.notify_all();
            changed.wait(lock, [&] { return released; });
        }
        // The lock ended with the block above, so the simulated write runs without the mutex.
        return SimulatedUsbDriver::Write(handle, data, count, written);
    }
    // Returns at once if the write has already begun, since the wait tests the flag and does not
    // depend on catching the notification.
    void WaitUntilHeld() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return held; });
    }
    void Release() {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }

  private:
    std::mutex mutex;
    std::condition_variable changed;
    // Both flags are touched only under the mutex and never return to false, so a driver can hold
    // back one search only; the test builds a new one for each pass.
    bool held = false;
    bool released = false;
};

// The window's first search runs beside it: the window is there and ticking
// while the controller has not answered, and takes the controller up when it
// does; Collect pressed meanwhile waits for that search and collects from it.
TEST_F(MainWindowStartTest, TheFirstSearchRunsBesideTheWindow) {
    for (const bool collectMeanwhile : {false, true}) {
        SCOPED_TRACE(collectMeanwhile ? "Collect meanwhile" : "left alone");
        auto held = std::make_shared<HeldProbeDriver>();
        usb = held;
        AddBoard();
        // Built directly and not through Open, whose wait for the end of the first search would
        // time out while the write is held.
        dialog = std::make_unique<Ctz4870Dlg>(usb, shell);
        // Makes sure the search has reached its write. Without this, the missing link below could
        // simply mean that the search had not started.
        held->WaitUntilHeld();
        EXPECT_EQ(Caption(), "No Device (Tessara - tz4870)");
        EXPECT_TRUE(dialog->IsTimerRunning());
        Pump(std::chrono::milliseconds(50));
        EXPECT_FALSE(dialog->HasLink()) << "the search is still waiting for its answer";

        if (collectMeanwhile) {
            // OnCollect blocks this thread until the search ends, so the answer has to come from
            // another one. The 50 ms delay gives Collect time to be waiting before the release.
            std::thread answer([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                held->Release();
            });
            dialog->OnCollect();
            // A std::thread that is still joinable when destroyed ends the program, so it is
            // joined before leaving the block.
            answer.join();
            EXPECT_TRUE(dialog->Session().Collecting());
        } else {
            held->Release();
            // Here nothing waits inside the window, so the event loop must run for it to take up
            // the finished search.
            ASSERT_TRUE(WaitUntil([&] { return dialog->HasLink(); }));
        }
        EXPECT_EQ(Caption(), "TZ48010C-2");
        EXPECT_TRUE(shell.Boxes().empty());
        dialog->OnExit();
        dialog.reset();
    }
}

TEST_F(MainWindowStartTest, HostIdentificationAnswersTheConfiguredValue) {
    AppSettings settings;
    settings.hostIdentification = 0x12345678;
    Open(settings);
    EXPECT_EQ(dialog->OnHostIdentify(0, 0), 0x12345678u);
    // A second pair of arguments shows that the answer does not depend on them.
    EXPECT_EQ(dialog->OnHostIdentify(7, -1), 0x12345678u);
}

// Every control at its identifier, kind, text and place, in creation order
// (which is also the tab and stacking order).
TEST_F(MainWindowStartTest, ControlTable) {
    // The kind selects the checks in the switch below. RadioLike and CheckLike are both checkable
    // icon buttons, but only CheckLike starts checked; Title and Panel get no checks beyond name
    // or identifier, place and tool tip.
    enum Kind { Title, IconButton, RadioLike, CheckLike, Push, Label, Edit, Check, Panel };
    struct Row {
        int id;
        const char* name;  // for controls without an identifier
        Kind kind;
        const char* text;
        QRect rect;
        const char* toolTip;
    };
    // The tool buttons adjoin: each is 22 pixels wide and starts 22 after the one before, from 10
    // for the colors to 208 for the histogram.
    const Row table[] = {
        {MainControlId::kTitle, "title", Title, "", QRect(10, 0, 813, 55), ""},
        {MainControlId::kColors, nullptr, IconButton, "", QRect(10, 32, 22, 22), "Choose colors..."},
        {MainControlId::kFullscale, nullptr, IconButton, "", QRect(32, 32, 22, 22), "Set fullscale"},
        {MainControlId::kPoints, nullptr, IconButton, "", QRect(54, 32, 22, 22), "Set points"},
        {MainControlId::kZoomIn, nullptr, RadioLike, "", QRect(76, 32, 22, 22), "Zoom in"},
        {MainControlId::kZoomOut, nullptr, RadioLike, "", QRect(98, 32, 22, 22), "Zoom out"},
        {MainControlId::kPan, nullptr, RadioLike, "", QRect(120, 32, 22, 22), "Pan"},
        {MainControlId::kOptions, nullptr, IconButton, "", QRect(142, 32, 22, 22), "Options..."},
        {MainControlId::kDataLogging, nullptr, IconButton, "", QRect(164, 32, 22, 22), "Data log..."},
        {MainControlId::kShowLinePlot, nullptr, CheckLike, "", QRect(186, 32, 22, 22), "Hide line plot"},
        {MainControlId::kShowHistogram, nullptr, CheckLike, "", QRect(208, 32, 22, 22), "Hide histogram"},
        {MainControlId::kCollect, nullptr, Push, "Collect", QRect(235, 32, 65, 22), "Start collecting"},
        {MainControlId::kReset, nullptr, Push, "Reset", QRect(305, 32, 65, 22), "Reset plot data"},
        {-1, "refVoltageLabel", Label, "Ref. Voltage", QRect(375, 32, 80, 22), ""},
        {MainControlId::kRefVoltage, nullptr, Edit, "4.096", QRect(455, 32, 55, 22), "Reference voltage, (change to match setup)"},
        {-1, "binWidthLabel", Label, "Bin Width", QRect(515, 32, 65, 22), ""},
        {MainControlId::kBinWidth, nullptr, Edit, "1", QRect(585, 32, 55, 22), "Width of histogram bins in ADC counts"},
        {MainControlId::kFixCenter, nullptr, Check, "Fix Center Bin", QRect(645, 32, 110, 22),
         "Center histogram around the value on right"},
        {MainControlId::kCenterBin, nullptr, Edit, "1", QRect(760, 32, 55, 22), "Histogram center bin number"},
        {MainControlId::kLinePanel, nullptr, Panel, "", QRect(10, 55, 401, 424), ""},
        {MainControlId::kHistogramPanel, nullptr, Panel, "", QRect(421, 55, 401, 424), ""},
    };

    Open();
    QList<QWidget*> created;
    // The analysis area (its tabs and handle) and the notice line stand
    // beside the template's controls, hidden until wanted.
    for (QObject* child : dialog->Client()->children()) {
        // The cast gives null for children that are not widgets, and these are passed over. Qt
        // keeps children in creation order unless one is raised or lowered, which is what lets the
        // rows be matched by index.
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && !widget->objectName().startsWith("analysis") && widget->objectName() != "notice")
            created.push_back(widget);
    }
    // Must stop the test on a mismatch, because the loop indexes both lists with the same counter.
    ASSERT_EQ(created.size(), static_cast<qsizetype>(std::size(table)));

    for (std::size_t i = 0; i < std::size(table); ++i) {
        const Row& row = table[i];
        QWidget* control = created[static_cast<qsizetype>(i)];
        SCOPED_TRACE(row.name != nullptr ? row.name : std::to_string(row.id));
        // The title has an identifier as well, but is matched by its object name, like the two
        // labels.
        if (row.id > 0 && row.kind != Title)
            EXPECT_EQ(ControlIdOf(control), row.id);
        else
            EXPECT_EQ(control->objectName().toStdString(), row.name);
        EXPECT_EQ(control->geometry(), row.rect);
        EXPECT_EQ(control->toolTip().toStdString(), row.toolTip);
        // Null for labels, edits and panels; it is used only in cases that have first asserted a
        // button type.
        auto* button = qobject_cast<QAbstractButton*>(control);
        switch (row.kind) {
            case IconButton:
            case RadioLike:
            case CheckLike:
                ASSERT_NE(qobject_cast<QPushButton*>(control), nullptr);
                EXPECT_TRUE(button->text().isEmpty());
                EXPECT_EQ(button->isCheckable(), row.kind != IconButton);
                EXPECT_EQ(button->isChecked(), row.kind == CheckLike);
                // Icon buttons are left out of the tab order, while Collect and Reset are in it.
                EXPECT_EQ(control->focusPolicy() & Qt::TabFocus, 0);
                break;
            case Push:
                ASSERT_NE(qobject_cast<QPushButton*>(control), nullptr);
                EXPECT_EQ(button->text().toStdString(), row.text);
                EXPECT_NE(control->focusPolicy() & Qt::TabFocus, 0);
                break;
            case Check:
                ASSERT_NE(qobject_cast<QCheckBox*>(control), nullptr);
                EXPECT_EQ(button->text().toStdString(), row.text);
                EXPECT_FALSE(button->isChecked());
                break;
            case Label:
                ASSERT_NE(qobject_cast<QLabel*>(control), nullptr);
                EXPECT_EQ(qobject_cast<QLabel*>(control)->text().toStdString(), row.text);
                EXPECT_TRUE(qobject_cast<QLabel*>(control)->alignment() & Qt::AlignLeft);
                break;
            case Edit:
                ASSERT_NE(qobject_cast<QLineEdit*>(control), nullptr);
                EXPECT_EQ(qobject_cast<QLineEdit*>(control)->text().toStdString(), row.text);
                break;
            case Title:
            case Panel:
                break;
        }
    }
    // The menu must agree with the two CheckLike buttons, which start checked because both plots
    // are shown.
    EXPECT_TRUE(dialog->Menu().IsChecked(MenuCommand::kShowLinePlot));
    EXPECT_TRUE(dialog->Menu().IsChecked(MenuCommand::kShowHistogram));
}

// Both plots side by side; at narrow widths the line plot keeps 205 pixels
// and the histogram starts at 225 whatever its width.
TEST_F(MainWindowStartTest, LayoutOfTitleAndPanels) {
    struct Case {
        int width;
        int height;
        QRect title;
        QRect line;
        QRect histogram;
    };
    // The title is the width less 20. Each plot takes half of the width less 30, rounded down, and
    // the height less 65: 833 gives 803 / 2 = 401, and 489 gives 424. At 300 the half is 135, so
    // the histogram gets 135 while the line plot stays at 205. At height 65 nothing is left for
    // the plots.
    const Case cases[] = {
        {833, 489, QRect(10, 0, 813, 55), QRect(10, 55, 401, 424), QRect(421, 55, 401, 424)},
        {1000, 600, QRect(10, 0, 980, 55), QRect(10, 55, 485, 535), QRect(505, 55, 485, 535)},
        {442, 300, QRect(10, 0, 422, 55), QRect(10, 55, 206, 235), QRect(226, 55, 206, 235)},
        {441, 300, QRect(10, 0, 421, 55), QRect(10, 55, 205, 235), QRect(225, 55, 205, 235)},
        {300, 300, QRect(10, 0, 280, 55), QRect(10, 55, 205, 235), QRect(225, 55, 135, 235)},
        {400, 65, QRect(10, 0, 380, 55), QRect(10, 55, 205, 0), QRect(225, 55, 185, 0)},
    };
    Open();
    for (const Case& c : cases) {
        // Passes the size straight in instead of resizing the window, so that widths such as 300
        // can be tried whatever minimum the window has.
        dialog->LayoutPlots(c.width, c.height);
        SCOPED_TRACE(c.width);
        EXPECT_EQ(Title()->geometry(), c.title);
        EXPECT_EQ(Control(MainControlId::kLinePanel)->geometry(), c.line);
        EXPECT_EQ(Control(MainControlId::kHistogramPanel)->geometry(), c.histogram);
    }
}

TEST_F(MainWindowStartTest, ResizingTheWindowLaysThePlotsOut) {
    Open();
    dialog->show();
    dialog->resize(1000, 700);
    // The client area may take its new size only after events have run. Its height is then read
    // back, since the window's 700 need not all belong to the client.
    ASSERT_TRUE(WaitUntil([&] { return dialog->Client()->width() == 1000; }));
    const int height = dialog->Client()->height();
    // The same arithmetic as for width 1000 above: 970 / 2 = 485, starting at 10 + 485 + 10 = 505.
    EXPECT_EQ(Control(MainControlId::kHistogramPanel)->geometry(), QRect(505, 55, 485, height - 65));
}

// However small the user drags it, every control and the status line stay
// whole inside the client area.
TEST_F(MainWindowStartTest, TheWindowKeepsEveryControlWhole) {
    Open();
    dialog->show();
    // Asks for far less than the controls need; the window's minimum size has to win.
    dialog->resize(200, 100);
    Pump(std::chrono::milliseconds(20));
    const QRect client = dialog->Client()->rect();
    EXPECT_GE(client.width(), MainControls::kMinimumClientWidth);
    // Direct children only, because geometry is relative to the parent and a deeper widget's could
    // not be compared with the client rectangle.
    for (const QWidget* control : dialog->Client()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Hidden widgets take no room, and the plot panels are sized from the window, so neither
        // is held to the rule.
        if (!control->isVisible() || control->objectName() == ControlName(MainControlId::kLinePanel) ||
            control->objectName() == ControlName(MainControlId::kHistogramPanel)) continue;
        EXPECT_TRUE(client.contains(control->geometry())) << control->objectName().toStdString();
    }
}

}  // namespace

}  // namespace tz4870
