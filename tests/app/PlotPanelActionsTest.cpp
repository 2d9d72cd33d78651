/*
 * Exercises the readout under the pointer and the context menu's copy and export actions. A
 * step-shaped file is loaded through the dialog, so the values on the plots are known in advance,
 * and the panel is painted before a test relies on pixel positions. Pointer moves are sent as Qt
 * events and the readout is read back from the panel. Copied and exported images are compared with
 * the panel's own picture, while the scripted shell supplies the save paths.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>

#include "app/MainMenu.h"
#include "app/PlotReadout.h"
#include "datafiles/DataFileHeader.h"
#include "platform/shell/ScriptedShell.h"
#include "tests/app/CommandsFixture.h"
#include "ui/PlotPanel.h"

namespace tz4870 {

namespace {

using namespace MenuCommand;

// What a plot panel offers beyond the picture: the value under the pointer,
// and the picture itself to the clipboard or a file.
class PlotPanelActionsTest : public CommandsFixture {
  protected:
    // 1000 codes of 100, then 1000 of 200, on a 12-bit part at 4.096 V: the
    // trace shows -50 and +50 codes around the DC value 150, 1 mV each.
    void ShowStep() {
        // The header's count of 2000 matches the lines written. Equal halves of 100 and 200 put
        // the mean at 150, and 4.096 V over 4096 codes makes one code 1 mV, so the two levels read
        // as -50 mV and +50 mV.
        Open();
        std::string text = DataFileHeader::ForLog(L"TZ48010C-2", 12, 4.096, 1.0, 2000).Format();
        for (int i = 0; i < 2000; ++i) text += (i < 1000 ? "100\r\n" : "200\r\n");
        TempFolder::Write(folder / "step.adc", text + "END\r\n");
        dialog->OpenDataFile((folder / "step.adc").string());
        dialog->show();
        Pump();
    }

    PlotPanel* Panel(int id) const {
        auto* panel = Control<PlotPanel>(id);
        panel->grab();  // a paint, so that the plot has laid itself out
        return panel;
    }

    // sendEvent delivers the event before it returns, so the readout can be checked straight after
    // this call without pumping the event loop.
    static void MoveTo(PlotPanel* panel, QPoint at) {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), panel->mapToGlobal(QPointF(at)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(panel, &move);
    }
};

TEST_F(PlotPanelActionsTest, TheReadoutNamesTheSampleAndItsValueUnderThePointer) {
    ShowStep();
    PlotPanel* panel = Panel(MainControlId::kLinePanel);
    const View& view = dialog->GetLinePlot().view;
    // With a width of zero the quarter points below would fall together at the left edge, so the
    // layout is checked before any position is worked out.
    ASSERT_GT(view.pixelWidth, 0);

    // A quarter across the plot is near sample 500, well inside the first level, and three
    // quarters is near sample 1500 in the second. Staying far from the step keeps the expected
    // values independent of exact pixel rounding.
    MoveTo(panel, QPoint(view.pixelLeft + view.pixelWidth / 4, view.pixelHeight / 2));
    const std::string early = panel->ReadoutText();
    EXPECT_EQ(early.rfind("Sample ", 0), 0u) << early;
    EXPECT_TRUE(early.ends_with(": -50m Volts")) << early;
    MoveTo(panel, QPoint(view.pixelLeft + view.pixelWidth * 3 / 4, view.pixelHeight / 2));
    EXPECT_TRUE(panel->ReadoutText().ends_with(": 50m Volts")) << panel->ReadoutText();

    // Left of the plot area, over the labels, there is nothing to read.
    MoveTo(panel, QPoint(view.pixelLeft / 2, view.pixelHeight / 2));
    EXPECT_EQ(panel->ReadoutText(), "");
}

TEST_F(PlotPanelActionsTest, TheHistogramReadoutGivesTheBinAndItsCount) {
    HistogramPlot histogram;
    histogram.binWidth = 1;
    histogram.SetData({-4, -4, -3, 0, 1, 1, 1});
    const struct {
        double x;
        const char* text;
    } cases[] = {{-4.2, "Bin -4: 2 samples"}, {0.9, "Bin 1: 3 samples"}, {40, ""}};
    // The pointer's x goes to the bin it lies in: -4.2 belongs to bin -4, which holds two samples,
    // and 0.9 to bin 1, which holds three. At 40 there is no bin, so the text is empty.
    for (const auto& c : cases) EXPECT_EQ(HistogramReadout(histogram, c.x, 0), c.text) << c.x;
}

TEST_F(PlotPanelActionsTest, CopyAndExportPngTakeThePictureOfThePlotClickedOn) {
    ShowStep();
    PlotPanel* panel = Panel(MainControlId::kHistogramPanel);
    // One picture serves as the reference for both actions, which works because the loaded file
    // keeps the plot's data still.
    const QImage picture = panel->Picture();
    ASSERT_FALSE(picture.isNull());

    const std::unique_ptr<QMenu> menu = dialog->BuildPlotMenu(panel);
    QAction* copy = nullptr;
    QAction* exportPng = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->text() == "&Copy") copy = action;
        if (action->text() == "&Export PNG...") exportPng = action;
    }
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(exportPng, nullptr);
    // The menu's size counts separators as well, since QMenu keeps them among its actions.
    EXPECT_EQ(dialog->BuildPlotMenu(nullptr)->actions().size(), menu->actions().size() - 3)
        << "away from the plots only the View items";

    copy->trigger();
    // The clipboard and the PNG file may return another pixel format, and QImage's comparison
    // takes the format into account, so both are converted first.
    EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), picture);

    const auto png = folder / "histogram.png";
    shell.QueueSavePath(png.string());
    exportPng->trigger();
    EXPECT_EQ(QImage(QString::fromStdString(png.string())).convertToFormat(QImage::Format_RGB32), picture);
    ASSERT_EQ(shell.FileDialogs().size(), 1u);
    EXPECT_TRUE(shell.FileDialogs()[0].request.confirmOverwrite);
    EXPECT_TRUE(shell.Boxes().empty());

    // A failed export must report one error and must not create the missing folder to make the
    // path valid.
    shell.QueueSavePath((folder / "missing" / "histogram.png").string());
    exportPng->trigger();
    ASSERT_EQ(shell.Boxes().size(), 1u);
    EXPECT_EQ(shell.Boxes()[0].request.title, "Export PNG");
    EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
}

}  // namespace

}  // namespace tz4870
