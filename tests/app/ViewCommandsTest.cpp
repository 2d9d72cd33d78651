/*
 * Sends the view commands through the menu, the buttons and the context menu, and checks that
 * every route leaves the window in the same state. A command changes the dialog's flags and plots,
 * and the tests then compare menu marks, button states, tooltips, cursors and panel geometry with
 * them. Dialogs are answered by callbacks queued in the shell, which must be in place before the
 * command that opens the dialog. Several tests pause collection first, so that a change on screen
 * can only come from the command itself.
 */
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>

#include "app/MainMenu.h"
#include "tests/app/CommandsFixture.h"
#include "ui/CColorsDlg.h"
#include "ui/COptionsDlg.h"
#include "ui/PlotPanel.h"

namespace tz4870 {

namespace {

using namespace MenuCommand;

class ViewCommandsTest : public CommandsFixture {
  protected:
    enum class Via { Menu, Button, ContextMenu };

    // Fires the command synchronously, so its effects can be checked as soon as this returns.
    void Send(Via via, int command) {
        switch (via) {
            case Via::Menu:
                dialog->Menu().Action(command)->trigger();
                break;
            case Via::Button:
                // A button has a control id separate from the command's, so the command is
                // translated first. click() also flips a checkable button by itself, and the
                // handler has to end up agreeing with that.
                Control<QPushButton>(ButtonOf(command))->click();
                break;
            case Via::ContextMenu: {
                // The menu is built anew for each use and never shown. Its items carry the command
                // in their data; a command that is not among them triggers nothing, and the checks
                // after the call have to catch that.
                const std::unique_ptr<QMenu> popup = dialog->BuildContextMenu();
                for (QAction* action : popup->actions()) {
                    if (action->data().toInt() == command) action->trigger();
                }
                break;
            }
        }
    }

    // Unqualified names here are menu commands, through the using directive above, and the
    // qualified ones are control ids. Both sets use the same names, so dropping a qualifier would
    // return the command unchanged.
    static int ButtonOf(int command) {
        switch (command) {
            case kZoomIn:
                return MainControlId::kZoomIn;
            case kZoomOut:
                return MainControlId::kZoomOut;
            case kPan:
                return MainControlId::kPan;
            case kShowLinePlot:
                return MainControlId::kShowLinePlot;
            case kShowHistogram:
                return MainControlId::kShowHistogram;
            case kFullscale:
                return MainControlId::kFullscale;
            default:
                // A command without an entry is used as the control id itself.
                return command;
        }
    }

    PlotPanel* LinePanel() const { return Control<PlotPanel>(MainControlId::kLinePanel); }
    PlotPanel* HistogramPanel() const { return Control<PlotPanel>(MainControlId::kHistogramPanel); }
    QString ToolTip(int id) const { return Control(id)->toolTip(); }

    // Every view of the three modes must agree: the flags, the menu's check
    // marks, the buttons and both panels (seen through their cursors).
    void ExpectModes(bool zoomIn, bool zoomOut, bool pan) {
        EXPECT_EQ(dialog->ZoomInMode(), zoomIn);
        EXPECT_EQ(dialog->ZoomOutMode(), zoomOut);
        EXPECT_EQ(dialog->PanMode(), pan);
        EXPECT_EQ(dialog->Menu().IsChecked(kZoomIn), zoomIn);
        EXPECT_EQ(dialog->Menu().IsChecked(kZoomOut), zoomOut);
        EXPECT_EQ(dialog->Menu().IsChecked(kPan), pan);
        EXPECT_EQ(Control<QPushButton>(MainControlId::kZoomIn)->isChecked(), zoomIn);
        EXPECT_EQ(Control<QPushButton>(MainControlId::kZoomOut)->isChecked(), zoomOut);
        EXPECT_EQ(Control<QPushButton>(MainControlId::kPan)->isChecked(), pan);
        // Pan is looked at first, then zoom in, then zoom out, with the crosshair when no mode is
        // on. The steps below never expect two modes at once, so the order only matters if such a
        // case is added.
        const int cursor = pan       ? PlotPanel::kOpenHand
                           : zoomIn  ? PlotPanel::kWhiteZoomIn
                           : zoomOut ? PlotPanel::kWhiteZoomOut
                                     : PlotPanel::kWhiteCrosshair;
        EXPECT_EQ(LinePanel()->CursorId(), cursor);
        EXPECT_EQ(HistogramPanel()->CursorId(), cursor);
    }
};

TEST_F(ViewCommandsTest, MouseModesAgreeEverywhereWhateverSendsThem) {
    // The three flags are the state expected after the command, not before it.
    struct Step {
        Via via;
        int command;
        bool zoomIn, zoomOut, pan;
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
    } sequences[] = {
        {"zoom in twice",
         {{Via::Menu, kZoomIn, true, false, false}, {Via::Menu, kZoomIn, false, false, false}}},
        {"zoom in then pan",
         {{Via::Button, kZoomIn, true, false, false}, {Via::Menu, kPan, false, false, true}}},
        {"zoom out by button, off by menu",
         {{Via::Button, kZoomOut, false, true, false}, {Via::Menu, kZoomOut, false, false, false}}},
        {"context menu",
         {{Via::ContextMenu, kPan, false, false, true},
          {Via::ContextMenu, kZoomOut, false, true, false},
          {Via::Button, kZoomOut, false, false, false}}},
    };
    // One window serves all the sequences, so each starts in the mode the previous one left. The
    // second ends with pan on, and the first step of the third thereby also shows zoom out
    // replacing pan.
    Open();
    for (const auto& sequence : sequences) {
        SCOPED_TRACE(sequence.name);
        for (const Step& step : sequence.steps) {
            Send(step.via, step.command);
            ExpectModes(step.zoomIn, step.zoomOut, step.pan);
        }
    }
}

TEST_F(ViewCommandsTest, ContextMenuShowsTheViewItemsWithThePresentMarks) {
    Open();
    // These three commands move pan, fullscale and the histogram away from their starting marks,
    // so a menu built with fixed marks would fail.
    Send(Via::Menu, kPan);
    Send(Via::Menu, kFullscale);
    Send(Via::Button, kShowHistogram);
    const std::unique_ptr<QMenu> popup = dialog->BuildContextMenu();
    std::map<int, bool> marks;
    std::vector<int> ids;
    for (QAction* action : popup->actions()) {
        // Separators carry no command and would add a meaningless id to the list.
        if (action->isSeparator()) continue;
        ids.push_back(action->data().toInt());
        marks[action->data().toInt()] = action->isChecked();
    }
    // The vector keeps the order of the items, which the map loses by sorting its keys. The order
    // is therefore checked here and the marks below.
    EXPECT_EQ(ids, (std::vector<int>{kZoomIn, kZoomOut, kPan, kResetZoomPan, kShowLinePlot, kShowHistogram,
                                     kFullscale, MenuCommand::kNoiseAnalysis, MenuCommand::kLinearity,
                                     MenuCommand::kSineAnalysis}));
    EXPECT_EQ(marks, (std::map<int, bool>{{kZoomIn, false},
                                          {kZoomOut, false},
                                          {kPan, true},
                                          {kResetZoomPan, false},
                                          {kShowLinePlot, true},
                                          {kShowHistogram, false},
                                          {kFullscale, true},
                                          {MenuCommand::kNoiseAnalysis, false},
                                          {MenuCommand::kLinearity, false},
                                          {MenuCommand::kSineAnalysis, false}}));
}

TEST_F(ViewCommandsTest, ShowingAndHidingThePlotsLaysOutWhatIsLeft) {
    Open();
    const int width = dialog->Client()->width();
    Send(Via::Button, kShowLinePlot);
    // isVisibleTo asks whether the panel would show if the client area did, so the answer does not
    // depend on the window being on screen.
    EXPECT_FALSE(LinePanel()->isVisibleTo(dialog->Client()));
    EXPECT_FALSE(dialog->Menu().IsChecked(kShowLinePlot));
    EXPECT_FALSE(Control<QPushButton>(MainControlId::kShowLinePlot)->isChecked());
    // The tooltip names what the next click will do, so it reads "Show" while the plot is hidden.
    EXPECT_EQ(ToolTip(MainControlId::kShowLinePlot), "Show line plot");
    // The remaining plot takes the whole area: 10 pixels at the left and right, 55 at the top, and
    // 10 at the bottom, since 55 + (height - 65) = height - 10.
    EXPECT_EQ(HistogramPanel()->geometry(), QRect(10, 55, width - 20, dialog->Client()->height() - 65));

    // Both plots are now hidden, a state the layout has to survive and come back from.
    Send(Via::ContextMenu, kShowHistogram);
    EXPECT_FALSE(HistogramPanel()->isVisibleTo(dialog->Client()));
    EXPECT_EQ(ToolTip(MainControlId::kShowHistogram), "Show histogram");
    EXPECT_FALSE(Control<QPushButton>(MainControlId::kShowHistogram)->isChecked());

    Send(Via::Menu, kShowLinePlot);
    EXPECT_TRUE(LinePanel()->isVisibleTo(dialog->Client()));
    EXPECT_TRUE(Control<QPushButton>(MainControlId::kShowLinePlot)->isChecked());
    EXPECT_EQ(ToolTip(MainControlId::kShowLinePlot), "Hide line plot");
    // The line plot returns alone, so it gets the full width and not the half it had at the start.
    EXPECT_EQ(LinePanel()->geometry().width(), width - 20);

    Send(Via::Menu, kShowHistogram);
    // Two plots share the width less 30 pixels, which fits two margins and a gap of 10 each. For a
    // width of 1000 that is 485 per plot, and 2 × 485 + 30 = 1000.
    EXPECT_EQ(LinePanel()->geometry().width(), width / 2 - 15);
    EXPECT_EQ(ToolTip(MainControlId::kShowHistogram), "Hide histogram");
}

// Paused, nothing else would redraw: the trace follows the button at once.
TEST_F(ViewCommandsTest, FullscaleChangesTheButtonAndThePausedTraceAtOnce) {
    AddBoard();
    Open();
    CollectUntilSamples();
    // Collection is running at this point, so this call pauses it.
    dialog->OnCollect();
    // A copy, because the command below replaces the plot's values.
    const std::vector<double> deviations = dialog->GetLinePlot().yValues;
    ASSERT_FALSE(deviations.empty());
    EXPECT_EQ(deviations.front(), 0.0) << "a quiet 2048 less its DC value";

    Send(Via::Button, kFullscale);
    EXPECT_TRUE(dialog->Menu().IsChecked(kFullscale));
    EXPECT_EQ(ToolTip(MainControlId::kFullscale), "Set deviation from DC");
    EXPECT_TRUE(dialog->GetLinePlot().fullscale);
    // Fullscale plots the codes themselves, so the same sample that gave 0 as a deviation now
    // gives 2048.
    EXPECT_EQ(dialog->GetLinePlot().yValues.front(), 2048.0);

    Send(Via::Menu, kFullscale);
    EXPECT_FALSE(dialog->Menu().IsChecked(kFullscale));
    EXPECT_EQ(ToolTip(MainControlId::kFullscale), "Set fullscale");
}

TEST_F(ViewCommandsTest, ThePausedStatusLineFollowsTheRmsCountAtOnce) {
    Open();
    // Codes alternating 1000 and 1010, the last two both 1000: RMS 5 over
    // 64 samples, 0 over the last 2.
    std::string text = "P,101\r\n\r\n\r\n\r\n100,1,    ,X\r\n";
    // Even i adds 1000 and odd i adds 1010, so the 98 codes end on 1010. With the two written
    // below the file has the 100 codes its header announces. The last 64 hold 33 times 1000 and 31
    // times 1010, which gives a deviation of 5 in round numbers.
    for (int i = 0; i < 98; ++i) text += i % 2 == 0 ? "1000\r\n" : "1010\r\n";
    TempFolder::Write(folder / "steps.adc", text + "1000\r\n1000\r\nEND\r\n");
    // The path is queued as the answer to the file dialog that Load Data opens.
    shell.QueueOpenPath((folder / "steps.adc").string());
    dialog->OnCommand(kLoadData);
    EXPECT_NE(StatusText().find(L"RMS Noise 5"), std::wstring::npos)
        << QString::fromStdWString(StatusText()).toStdString();

    // The option is set in the dialog object and applied directly, without showing it. Only the
    // number of samples used changes, not the data, so the new figure must come from recomputing
    // the line.
    dialog->OptionsDialog().rmsSamples = 2;
    dialog->ApplyOptions();
    EXPECT_NE(StatusText().find(L"RMS Noise 0"), std::wstring::npos)
        << QString::fromStdWString(StatusText()).toStdString();
}

TEST_F(ViewCommandsTest, PointsButtonSwitchesTheTraceAndItsTooltip) {
    Open();
    // As with the other buttons, the tooltip names the mode that the next click sets, not the
    // present one.
    EXPECT_EQ(ToolTip(MainControlId::kPoints), "Set points");
    Control<QPushButton>(MainControlId::kPoints)->click();
    EXPECT_TRUE(dialog->GetLinePlot().drawPoints);
    // The flag alone would not alter the picture; the plot also has to be marked for redrawing.
    EXPECT_TRUE(dialog->GetLinePlot().dirty);
    EXPECT_EQ(ToolTip(MainControlId::kPoints), "Set lines");
    Control<QPushButton>(MainControlId::kPoints)->click();
    EXPECT_FALSE(dialog->GetLinePlot().drawPoints);
    EXPECT_EQ(ToolTip(MainControlId::kPoints), "Set points");
}

TEST_F(ViewCommandsTest, ResetZoomAndPanUnzoomsBothPlotsAndKeepsTheMode) {
    Open();
    Send(Via::Menu, kZoomIn);
    PlotPanel* panel = LinePanel();
    panel->grab();  // a first picture gives the plot area the gestures need
    const QPointF centre(panel->width() / 2.0, panel->height() / 2.0);
    // A click is a press followed by a release. Qt reports the buttons held after the event, so
    // the release carries NoButton.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent click(type, centre, panel->mapToGlobal(centre), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        // sendEvent delivers before it returns, so the zoom can be checked without pumping events.
        QApplication::sendEvent(panel, &click);
    }
    // Without a real zoom the reset below would pass by doing nothing, so the test stops here if
    // the click had no effect.
    ASSERT_GT(dialog->GetLinePlot().view.zoomX, 1.0);
    // Switching to pan before the reset gives the last check a mode to find, which would be lost
    // if the reset also cleared modes.
    Send(Via::Menu, kPan);

    Send(Via::ContextMenu, kResetZoomPan);
    EXPECT_EQ(dialog->GetLinePlot().view.zoomX, 1.0);
    EXPECT_EQ(dialog->GetLinePlot().view.panX, 0.0);
    EXPECT_EQ(dialog->GetHistogramPlot().view.zoomX, 1.0);
    ExpectModes(false, false, true);
}

TEST_F(ViewCommandsTest, ColorsReachBothPanelsOnlyWhenConfirmed) {
    Open();
    // Builds a callback that fills in the light colours and then closes the dialog with the given
    // result. The result is captured by value because the callback runs after this lambda has
    // returned.
    const auto chooseLight = [](DialogResult result) {
        return [result] {
            // The test holds no pointer to the colours dialog, so it is searched for among the
            // top-level windows while it is open. The cast gives null for the others.
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* colors = qobject_cast<CColorsDlg*>(widget)) {
                    colors->backColor = CColorsDlg::kLightScheme.back;
                    colors->axesColor = CColorsDlg::kLightScheme.axes;
                    colors->plotColor = CColorsDlg::kLightScheme.plot;
                    colors->printColor = CColorsDlg::kLightScheme.print;
                }
            }
            return result;
        };
    };
    // The colours are changed in the dialog in this round too, so only the Cancel keeps them from
    // the plots.
    shell.QueueDialog(chooseLight(DialogResult::Cancel));
    Control<QPushButton>(MainControlId::kColors)->click();
    EXPECT_EQ(dialog->GetLinePlot().backColor, Color(0, 0, 0));
    EXPECT_FALSE(LinePanel()->LightBackground());

    shell.QueueDialog(chooseLight(DialogResult::Ok));
    dialog->Menu().Action(kColors)->trigger();
    // Two entries show that the button and the menu each opened the dialog, so the Cancel round
    // did not pass merely because nothing appeared.
    EXPECT_EQ(shell.ModalDialogs(), (std::vector<std::string>{"CColorsDlg", "CColorsDlg"}));
    for (const Plot* plot : {static_cast<const Plot*>(&dialog->GetLinePlot()),
                             static_cast<const Plot*>(&dialog->GetHistogramPlot())}) {
        EXPECT_EQ(plot->backColor, CColorsDlg::kLightScheme.back);
        EXPECT_EQ(plot->axesColor, CColorsDlg::kLightScheme.axes);
        EXPECT_EQ(plot->plotColor, CColorsDlg::kLightScheme.plot);
        EXPECT_EQ(plot->printColor, CColorsDlg::kLightScheme.print);
    }
    EXPECT_TRUE(LinePanel()->LightBackground());
    EXPECT_TRUE(HistogramPanel()->LightBackground());
    // The window's timer has to be running once the dialog is closed, or the display would stand
    // still.
    EXPECT_TRUE(dialog->IsTimerRunning());
}

TEST_F(ViewCommandsTest, OptionsApplyEvenWhenCancelled) {
    AddBoard();
    Open();
    CollectUntilSamples();
    dialog->OnCollect();
    COptionsDlg& options = dialog->OptionsDialog();
    // Capturing by reference is fine here, because the callback runs during the click below, while
    // the test's variables still exist.
    shell.QueueDialog([&] {
        options.unitsChoice = COptionsDlg::kPpmId;
        options.sampleCount = 2000;
        options.rmsSamples = 128;
        return DialogResult::Ok;
    });
    Control<QPushButton>(MainControlId::kOptions)->click();
    EXPECT_EQ(dialog->Units(), DisplayUnits::Ppm);
    EXPECT_EQ(dialog->GetLinePlot().yTitle, "PPM");
    // 2048 of 4096 codes is half the range, so 0.5 × 1000000 = 500000 PPM. One code is worth
    // 1000000 / 4096, about 244.14 PPM, which is the scale checked next.
    EXPECT_EQ(StatusText(), L"DC: 2048 (500000 PPM), RMS Noise 0");
    EXPECT_DOUBLE_EQ(dialog->DisplayScale(), 1000000.0 / 4096);
    EXPECT_EQ(dialog->Session().DisplayCapacity(), 2000);
    EXPECT_EQ(dialog->Session().RmsCount(), 128);

    // A display that Load Data has enlarged returns to the chosen size.
    dialog->Session().SetDisplayCapacity(25000);
    // The dialog changes nothing this time and returns Cancel. The options set earlier are still
    // applied again, which takes the capacity from 25000 back to 2000.
    shell.QueueDialog(DialogResult::Cancel);
    dialog->Menu().Action(kOptions)->trigger();
    EXPECT_EQ(dialog->Session().DisplayCapacity(), 2000);
    EXPECT_EQ(dialog->Units(), DisplayUnits::Ppm);
    EXPECT_TRUE(dialog->IsTimerRunning());
}

}  // namespace

}  // namespace tz4870
