/*
 * Drives the noise analysis panel and the CSV export through the main window's commands and
 * compares what comes out: figures, a printed PDF, recorded drawing calls, a PNG heading and CSV
 * text. Data enters from the simulated board, from a data file or by filling the display window
 * directly. File names and the printer are queued in the scripted shell before the action that
 * asks for them, and afterwards its records show which dialogs and boxes were opened.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QImage>
#include <QPushButton>
#include <string>
#include <vector>

#include "app/MainMenu.h"
#include "datafiles/DataFileHeader.h"
#include "platform/draw/RecordingDeviceContext.h"
#include "platform/shell/ScriptedShell.h"
#include "tests/app/CommandsFixture.h"
#include "tests/report/PdfText.h"
#include "ui/COptionsDlg.h"
#include "ui/NoiseAnalysisPanel.h"
#include "ui/PlotPanel.h"

namespace tz4870 {

namespace {

using NoiseCommandsTest = CommandsFixture;
using MenuCommand::kExportCsv;
using MenuCommand::kNoiseAnalysis;

// The width and the histogram's place are noted before the panel opens, so that the end of the
// test can demand exactly the same layout after it closes.
TEST_F(NoiseCommandsTest, TheMenuItemOpensThePanelBesideThePlotsAndItFollowsTheRun) {
    AddBoard("part=TZ48010C-2;volts=2.048;noise=2000;seed=3");
    Open();
    dialog->show();
    const int narrow = dialog->width();
    const QRect histogram = Control(MainControlId::kHistogramPanel)->geometry();
    dialog->Menu().Action(kNoiseAnalysis)->trigger();

    NoiseAnalysisPanel* panel = dialog->NoisePanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(dialog->Menu().IsChecked(kNoiseAnalysis));
    // Where the area stands on which screen is the analysis area's screen
    // test; here (the platform's 800-pixel screen) it stands clear of the plots.
    for (int plot : {MainControlId::kLinePanel, MainControlId::kHistogramPanel}) {
        EXPECT_FALSE(Control(plot)->geometry().intersects(AnalysisAreaGeometry())) << plot;
    }
    EXPECT_EQ(panel->View().FigureLines().front(), "No samples");

    CollectUntilSamples(300);
    // The samples already counted by the session reach the panel's figures later, through the
    // event loop, so the test waits for them instead of reading at once.
    ASSERT_TRUE(WaitUntil([&] { return panel->View().Figures().count >= 300; }))
        << "the panel analyses while the run goes on";
    EXPECT_TRUE(panel->View().HasRate()) << "collected samples carry their times";
    EXPECT_GT(panel->View().Figures().std, 0);

    // The same command that opened the panel closes it: it works as a toggle, and the menu's check
    // mark follows.
    dialog->OnCommand(kNoiseAnalysis);
    EXPECT_TRUE(panel->isHidden());
    EXPECT_FALSE(dialog->Menu().IsChecked(kNoiseAnalysis));
    EXPECT_EQ(dialog->width(), narrow);
    EXPECT_EQ(Control(MainControlId::kHistogramPanel)->geometry(), histogram) << "the plots take the room back";
}

TEST_F(NoiseCommandsTest, PrintOnThePanelPrintsItsPicture) {
    AddBoard("part=TZ48010C-2;volts=2.048;noise=2000;seed=3");
    Open();
    dialog->OnCommand(kNoiseAnalysis);
    CollectUntilSamples(300);
    dialog->OnCollect();
    const auto pdf = folder / "noise.pdf";
    // Queued before the click, so the answer is ready when printing asks for a printer; the output
    // goes to a PDF file that can be read back.
    shell.QueuePrint(ScriptedShell::PdfPrinter(pdf.string(), true));
    dialog->NoisePanel()->PrintButton()->click();

    ASSERT_TRUE(std::filesystem::exists(pdf));
    const std::vector<std::string> lines = PdfLines(pdf);
    // Matches the text anywhere in a line, not just at its beginning, as find is compared with
    // npos.
    const auto has = [&](const std::string& start) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(start) != std::string::npos; });
    };
    // Text extraction turns the "ff" of "Effective" into a ligature.
    EXPECT_TRUE(has("Noise-free: ")) << "the figures";
    EXPECT_TRUE(has("Frequency (Hz)")) << "the spectrum";
    EXPECT_TRUE(has("Tau (s)")) << "the Allan deviation";
    EXPECT_TRUE(shell.Boxes().empty());
    // The timer must still be running once printing is over, or the window would stop updating.
    EXPECT_TRUE(dialog->IsTimerRunning());
}

// The rotated value-axis titles and the top labels of both plots stand
// inside their plots, at the window's first size and at the smallest it
// allows with the panel open.
TEST_F(NoiseCommandsTest, AxisTitlesAndLabelsAreWholeAtTheFirstAndTheSmallestSize) {
    AddBoard("part=TZ48010C-2;volts=2.048;noise=2000;seed=3");
    Open();
    dialog->show();
    dialog->OnCommand(kNoiseAnalysis);
    CollectUntilSamples(1000);
    dialog->OnCollect();
    NoiseAnalysisPanel* panel = dialog->NoisePanel();
    // Both plots need times for their axes, in hertz and in seconds, so drawing waits until the
    // view has a sample rate.
    ASSERT_TRUE(WaitUntil([&] { return panel->View().HasRate(); }));

    // Both sizes are copied into the list before the loop starts, so the first resize cannot
    // change the second. The minimum is read with the panel already open.
    for (const QSize size : {dialog->size(), dialog->minimumSize()}) {
        SCOPED_TRACE(size.height());
        dialog->resize(size);
        // Lets the new layout settle, since the panel's width and height are read next.
        Pump(std::chrono::milliseconds(30));
        const int width = panel->width();
        const int height = panel->height() - 28;
        // Records each text with its position instead of painting, so that places can be checked
        // as numbers.
        RecordingDeviceContext dc(width, height);
        panel->View().Draw(dc, width, height, false);
        int titles = 0;
        for (const auto& text : dc.texts) {
            const bool valueTitle =
                text.text == NoiseAnalysisView::kSpectrumYTitle || text.text == NoiseAnalysisView::kAllanYTitle;
            titles += valueTitle ? 1 : 0;
            // Only the vertical position is tested, against the height the view was told to draw
            // in.
            EXPECT_GE(text.at.y, 0) << text.text;
            EXPECT_LE(text.at.y, height) << text.text;
        }
        // Without this count the position checks would also pass if a plot, and its title with it,
        // were not drawn at all.
        EXPECT_EQ(titles, 2) << "both plots drawn";
    }
}

// Export PNG says what it shows: the part, when, and the file or "live".
TEST_F(NoiseCommandsTest, ExportPngIsHeadedWithThePartTheDateAndTheSource) {
    Open();
    std::string text = DataFileHeader::ForLog(L"TZ48016C-6", 16, 1.25, 5.0, 500).Format();
    // The codes run 4000, 4001, 4002 and repeat, to match the 500 samples given to the header; END
    // closes the file.
    for (int i = 0; i < 500; ++i) text += std::to_string(4000 + i % 3) + "\r\n";
    TempFolder::Write(folder / "bench_7.adc", text + "END\r\n");
    dialog->OpenDataFile((folder / "bench_7.adc").string());
    dialog->OnCommand(kNoiseAnalysis);

    const auto png = folder / "noise.png";
    shell.QueueSavePath(png.string());
    ASSERT_TRUE(dialog->NoisePanel()->ExportPng());
    // The heading is read from the PNG's own text entry named Title, not from the picture.
    const QString heading = QImage(QString::fromStdString(png.string())).text(QStringLiteral("Title"));
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    EXPECT_TRUE(heading.startsWith(QStringLiteral("TZ48016C-6   ") + today)) << heading.toStdString();
    EXPECT_TRUE(heading.endsWith(QStringLiteral("   bench_7.adc"))) << heading.toStdString();

    // The board is plugged in only now, with the file still open. Collecting from it must change
    // the source in the heading from the file's name to live.
    AddBoard();
    CollectUntilSamples(100);
    dialog->OnCollect();
    shell.QueueSavePath(png.string());
    ASSERT_TRUE(dialog->NoisePanel()->ExportPng());
    EXPECT_TRUE(QImage(QString::fromStdString(png.string())).text(QStringLiteral("Title")).endsWith("   live"));
}

// Collected samples have host times, loaded ones none; the value column
// follows the display units.
TEST_F(NoiseCommandsTest, ExportCsvWritesTheDisplayWindowWithTimesAndUnits) {
    // Times count from the first stamp, in nanoseconds: 7'001'500'000 - 7'000'000'000 is 0.0015 s.
    // Samples without a stamp leave the column empty. Ppm is the code's share of 4096: 2047 / 4096
    // * 1e6 = 499755.8594.
    const struct {
        const char* name;
        DisplayUnits units;
        std::vector<std::int64_t> stamps;
        std::string csv;
    } cases[] = {
        {"volts, timed",
         DisplayUnits::Volts,
         {7'000'000'000, 7'001'500'000, 7'003'000'000},
         "index,time_s,code,volts\r\n0,0,2047,2.047\r\n1,0.0015,2048,2.048\r\n2,0.003,2049,2.049\r\n"},
        {"counts, loaded",
         DisplayUnits::Counts,
         {SampleWindow::kNoStamp, SampleWindow::kNoStamp, SampleWindow::kNoStamp},
         "index,time_s,code,counts\r\n0,,2047,2047\r\n1,,2048,2048\r\n2,,2049,2049\r\n"},
        {"ppm, timed",
         DisplayUnits::Ppm,
         {10, 20, 1'000'000'010},
         "index,time_s,code,ppm\r\n0,0,2047,499755.8594\r\n1,1e-08,2048,500000\r\n2,1,2049,500244.1406\r\n"},
    };
    Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets the choice in the options dialog's data and applies it, without showing the dialog.
        dialog->OptionsDialog().unitsChoice = UnitsId(c.units);
        dialog->ApplyOptions();
        // Clears first, so each case exports its own three samples and none from the case before.
        dialog->Session().FillDisplay([&c](SampleWindow& window) {
            window.Clear();
            const double codes[] = {2047, 2048, 2049};
            for (std::size_t i = 0; i < 3; ++i) window.AddSample(codes[i], c.stamps[i]);
        });

        const auto path = folder / "samples.csv";
        // The shell is shared by all cases; without this the count of file dialogs below would
        // grow past one.
        shell.ClearRecords();
        shell.QueueSavePath(path.string());
        dialog->Menu().Action(kExportCsv)->trigger();

        // Compares the whole file, line ends included.
        EXPECT_EQ(TempFolder::Read(path), c.csv);
        ASSERT_EQ(shell.FileDialogs().size(), 1u);
        EXPECT_EQ(shell.FileDialogs()[0].request.filter, "CSV Files (*.csv)|*.csv|All Files (*.*)|*.*||");
        EXPECT_TRUE(shell.FileDialogs()[0].request.confirmOverwrite);
        EXPECT_TRUE(shell.Boxes().empty());
    }
}

// The path's parent folder does not exist, so the file cannot be created. The export must then
// open a single box that names the full path, and must not create the folder or fail silently.
TEST_F(NoiseCommandsTest, ExportCsvNamesAFileItCannotWrite) {
    Open();
    const std::string missing = (folder / "no such folder" / "samples.csv").string();
    shell.QueueSavePath(missing);
    dialog->OnCommand(kExportCsv);
    ASSERT_EQ(shell.Boxes().size(), 1u);
    EXPECT_EQ(shell.Boxes()[0].request.title, "Export CSV");
    EXPECT_NE(shell.Boxes()[0].request.text.find(missing), std::string::npos);
}

}  // namespace

}  // namespace tz4870
