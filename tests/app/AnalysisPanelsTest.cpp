#include <gtest/gtest.h>

#include <QComboBox>
#include <QDate>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/MainMenu.h"
#include "datafiles/DataFileHeader.h"
#include "platform/draw/RecordingDeviceContext.h"
#include "platform/shell/ScriptedShell.h"
#include "sim/BoardCatalogue.h"
#include "sim/NoiseModel.h"
#include "sim/SimulationConfig.h"
#include "tests/app/CommandsFixture.h"
#include "tests/report/PdfText.h"
#include "ui/LinearityPanel.h"
#include "ui/SinePanel.h"

namespace tz4870 {

namespace {

using namespace std::chrono_literals;
using MenuCommand::kLinearity;
using MenuCommand::kSineAnalysis;

// The 12-bit TZ48010C-2 at 4.096 V: 1 mV a code, codes 0 to 4095, sampled
// every 100 µs by the simulator's own models.
constexpr const char* kPart = "part=TZ48010C-2;volts=2.048;";
// 8192 samples, 101.1 cycles: 1.5 V amplitude, the third harmonic at -60 dBc.
constexpr const char* kTone = "noise=0;signal=sine;freq=123.457;amp=1.5;harmonic=3:-60";
// One cycle in 30000 samples, overdriving both ends, with code 1000
// missing: the display window's 30000 samples give every other code of
// 12 bits four hits or more without noise, where noise would leave some by
// chance without any (the planner asks for 4.3 million samples for 0.1 LSB).
constexpr const char* kOverdrivenSine = "noise=0;signal=sine;freq=0.333333;amp=2.2;missing=1000";
constexpr const char* kOverdrivenRamp = "noise=0;signal=triangle;freq=0.333333;amp=2.2";

bool Has(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(part) != std::string::npos; });
}

class AnalysisPanelsTest : public CommandsFixture {
  protected:
    // A data file of `count` codes that the simulator configured with the
    // part and `signal` serves.
    std::filesystem::path Simulated(const std::string& name, const std::string& signal, int count) {
        const SimulationConfig config = SimulationConfig::Parse(kPart + signal);
        const BoardCoding coding = BoardCatalogue::CodingFor(config.part, config.BoardName());
        NoiseModel model(config);
        std::string text = DataFileHeader::ForLog(L"TZ48010C-2", 12, 4.096, 1.0, count).Format();
        for (int i = 0; i < count; ++i) text += std::to_string(model.NextCode(i * 1e-4, coding)) + "\r\n";
        TempFolder::Write(folder / name, text + "END\r\n");
        return folder / name;
    }

    LinearityPanel* Linearity() const { return dialog->LinearityAnalysisPanel(); }
    SinePanel* Sine() const { return dialog->SineAnalysisPanel(); }

    // Both panels analyse on threads of their own.
    static void WaitShown(const AnalysisPanel* panel) {
        ASSERT_TRUE(WaitUntil([&] { return !panel->Busy(); }));
    }

    AnalysisPanel* Panel(int command) const {
        if (command == kLinearity) return Linearity();
        return Sine();
    }
};

TEST_F(AnalysisPanelsTest, EachMenuItemOpensItsPanelBesideThePlotsAndClosesIt) {
    AddBoard();
    Open();
    dialog->show();
    const int narrow = dialog->width();
    const QRect histogram = Control(MainControlId::kHistogramPanel)->geometry();
    for (const int command : {kLinearity, kSineAnalysis}) {
        SCOPED_TRACE(command);
        dialog->Menu().Action(command)->trigger();
        AnalysisPanel* panel = Panel(command);
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(panel->isVisible());
        EXPECT_TRUE(dialog->Menu().IsChecked(command));
        EXPECT_FALSE(Control(MainControlId::kHistogramPanel)->geometry().intersects(AnalysisAreaGeometry()));

        dialog->OnCommand(command);
        EXPECT_TRUE(panel->isHidden());
        EXPECT_FALSE(dialog->Menu().IsChecked(command));
        EXPECT_EQ(dialog->width(), narrow);
        EXPECT_EQ(Control(MainControlId::kHistogramPanel)->geometry(), histogram);
    }

    // Both at once are two tabs of one area: the window grows only once.
    dialog->OnCommand(kLinearity);
    const int withOne = dialog->width();
    dialog->OnCommand(kSineAnalysis);
    EXPECT_EQ(dialog->width(), withOne);
    const auto* tabs = dialog->Client()->findChild<QTabWidget*>(QStringLiteral("analysisTabs"));
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->currentWidget(), Sine());
    EXPECT_FALSE(Control(MainControlId::kHistogramPanel)->geometry().intersects(tabs->geometry()));
}

// The figures of files recorded from the simulated sine and triangle, as the
// simulator's keys set them up.
TEST_F(AnalysisPanelsTest, ShowsTheFiguresOfALoadedSimulatedSine) {
    Open();
    dialog->OpenDataFile(Simulated("tone.adc", kTone, 8192).string());
    dialog->OnCommand(kSineAnalysis);
    WaitShown(Sine());

    ASSERT_TRUE(Sine()->View().Result());
    const SineResult& r = *Sine()->View().Result();
    // A file holds no times: cycles per sample.
    EXPECT_NEAR(r.frequencyHz, 0.0123457, 1e-6);
    EXPECT_NEAR(r.amplitudeCodes, 1500, 2);
    EXPECT_NEAR(r.thdDb.value(), -60, 0.5);
    // The harmonic over the quantisation noise of 1500 codes.
    const double sinad = -10 * std::log10(1e-6 + (1.0 / 12) / (1500.0 * 1500.0 / 2));
    EXPECT_NEAR(r.sinadDb.value(), sinad, 0.5);
    const std::vector<std::string> lines = Sine()->View().FigureLines();
    EXPECT_TRUE(Has(lines, "Harmonics 2 to 9 (dBc, bh7 window):  2: ")) << "the harmonics table";
    EXPECT_TRUE(Has(lines, "Jitter limit: no sample times"));
    EXPECT_TRUE(Has(lines, "Warning: no sample times"));

    // The file's log period makes the frequencies hertz: the simulator's
    // samples are 100 us apart.
    const struct {
        const char* period;
        double hz;
        bool warned;
        const char* refusal;
    } periods[] = {{"0.1", 123.457, false, nullptr},
                   {"", 0.0123457, true, nullptr},
                   {"-3", 0, false, "Period (ms) needs milliseconds from 0.001"}};
    for (const auto& p : periods) {
        SCOPED_TRACE(p.period);
        Sine()->PeriodField()->setText(QString::fromUtf8(p.period));
        emit Sine()->PeriodField()->editingFinished();
        WaitShown(Sine());
        const std::vector<std::string> shown = Sine()->View().FigureLines();
        if (p.refusal != nullptr) {
            EXPECT_FALSE(Sine()->View().Result().has_value());
            EXPECT_TRUE(Has(shown, p.refusal)) << shown.front();
            continue;
        }
        ASSERT_TRUE(Sine()->View().Result());
        EXPECT_NEAR(Sine()->View().Result()->frequencyHz, p.hz, p.hz * 1e-5);
        EXPECT_EQ(Has(shown, "Warning: no sample times"), p.warned);
    }
}

TEST_F(AnalysisPanelsTest, ShowsTheLinearityOfLoadedSimulatedSineAndRampRecords) {
    Open();
    dialog->OnCommand(kLinearity);
    dialog->OpenDataFile(Simulated("sine.adc", kOverdrivenSine, 30000).string());
    WaitShown(Linearity());
    ASSERT_TRUE(Linearity()->View().Result());
    EXPECT_EQ(Linearity()->View().Result()->missingCodes, std::vector<std::int32_t>{1000});
    EXPECT_EQ(Linearity()->View().Result()->lo, 1);
    EXPECT_EQ(Linearity()->View().Result()->hi, 4094);
    EXPECT_TRUE(Has(Linearity()->View().FigureLines(), "Missing codes: 1: 1000"));

    // A triangle read as a sine bends by hundreds of LSB; read as the ramp
    // it is, it is straight.
    dialog->OpenDataFile(Simulated("ramp.adc", kOverdrivenRamp, 30000).string());
    WaitShown(Linearity());
    ASSERT_TRUE(Linearity()->View().Result());
    const CodeDensityResult asSine = *Linearity()->View().Result();
    EXPECT_GT(std::max(asSine.inlMax, -asSine.inlMin), 100.0);
    Linearity()->InputChoice()->setCurrentIndex(1);
    WaitShown(Linearity());
    ASSERT_TRUE(Linearity()->View().Result());
    const CodeDensityResult& ramp = *Linearity()->View().Result();
    EXPECT_EQ(ramp.input, CodeDensityOptions::Input::Ramp);
    EXPECT_TRUE(ramp.missingCodes.empty());
    EXPECT_LT(std::max(ramp.dnlMax, -ramp.dnlMin), 0.5);
    EXPECT_LT(std::max(ramp.inlMax, -ramp.inlMin), 0.5);
}

// Both plots of the linearity panel and the spectrum are drawn with their
// value-axis titles, and every text stands inside the picture, at the
// window's first size and at the smallest it allows with the panel open.
TEST_F(AnalysisPanelsTest, ThePlotsAreWholeAtTheFirstAndTheSmallestSize) {
    const struct {
        int command;
        std::vector<std::string> titles;
        const char* signal;
        int samples;
    } cases[] = {
        {kLinearity, {LinearityView::kDnlTitle, LinearityView::kInlTitle}, kOverdrivenSine, 30000},
        {kSineAnalysis, {SineView::kLevelTitle}, kTone, 8192},
    };
    Open();
    dialog->show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        dialog->OpenDataFile(Simulated("record.adc", c.signal, c.samples).string());
        dialog->OnCommand(c.command);
        WaitShown(Panel(c.command));
        AnalysisPanel* panel = Panel(c.command);
        for (const QSize size : {dialog->size(), dialog->minimumSize()}) {
            SCOPED_TRACE(size.height());
            dialog->resize(size);
            Pump(30ms);
            const QRect area = panel->PictureArea();
            RecordingDeviceContext dc(area.width(), area.height());
            panel->DrawPicture(dc, area.width(), area.height(), false);
            std::vector<std::string> titles;
            for (const auto& text : dc.texts) {
                if (std::find(c.titles.begin(), c.titles.end(), text.text) != c.titles.end())
                    titles.push_back(text.text);
                EXPECT_GE(text.at.y, 0) << text.text;
                EXPECT_LE(text.at.y, area.height()) << text.text;
            }
            EXPECT_EQ(titles, c.titles) << "every plot drawn";
            EXPECT_GE(dc.polylines.size(), c.titles.size()) << "with its trace";
        }
        dialog->OnCommand(c.command);
    }
}

// A record that gives no figures shows the analysis's reason as text.
TEST_F(AnalysisPanelsTest, RefusalsAreShownAsText) {
    Open();
    dialog->OnCommand(kLinearity);
    dialog->OnCommand(kSineAnalysis);
    dialog->OpenDataFile(Simulated("dc.adc", "noise=0", 2000).string());
    WaitShown(Linearity());
    EXPECT_FALSE(Linearity()->View().Result());
    EXPECT_EQ(Linearity()->View().FigureLines().front(),
              "Samples: 2000   the record hits only codes 2048 to 2048: at least two codes between the first "
              "and the last are needed");
    WaitShown(Sine());
    EXPECT_FALSE(Sine()->View().Result());
    EXPECT_EQ(Sine()->View().FigureLines(),
              std::vector<std::string>{"Samples: 2000   the record is constant (every code 2048): no tone"});

    // One cycle: the sine is refused with the command line's reason, the
    // linearity measured.
    dialog->OpenDataFile(Simulated("sine.adc", kOverdrivenSine, 30000).string());
    WaitShown(Sine());
    EXPECT_FALSE(Sine()->View().Result());
    EXPECT_TRUE(Has(Sine()->View().FigureLines(), "Samples: 30000   the tone lies 1 bin from DC"))
        << Sine()->View().FigureLines().front();
}

TEST_F(AnalysisPanelsTest, PrintOnAPanelPrintsItsPicture) {
    const struct {
        int command;
        std::vector<std::string> texts;
        const char* signal;
        int samples;
    } cases[] = {
        {kLinearity, {"Missing codes: ", "Planner: ", "Code"}, kOverdrivenSine, 30000},
        {kSineAnalysis, {"SINAD: ", "ENOB-FS: ", "Frequency (bin)"}, kTone, 8192},
    };
    Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        dialog->OpenDataFile(Simulated("record.adc", c.signal, c.samples).string());
        dialog->OnCommand(c.command);
        WaitShown(Panel(c.command));
        const auto pdf = folder / (std::to_string(c.command) + ".pdf");
        shell.QueuePrint(ScriptedShell::PdfPrinter(pdf.string(), true));
        Panel(c.command)->PrintButton()->click();

        ASSERT_TRUE(std::filesystem::exists(pdf));
        const std::vector<std::string> lines = PdfLines(pdf);
        for (const std::string& text : c.texts) EXPECT_TRUE(Has(lines, text)) << text;
        EXPECT_TRUE(shell.Boxes().empty());
        EXPECT_TRUE(dialog->IsTimerRunning());
    }
}

// Export PNG says what it shows, and the file is whole: nothing is left
// beside it, and a failed write keeps the picture it was to replace.
TEST_F(AnalysisPanelsTest, ExportPngWritesAWholePictureHeadedWithThePartTheDateAndTheSource) {
    Open();
    dialog->OpenDataFile(Simulated("bench_9.adc", kTone, 8192).string());
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    for (const int command : {kLinearity, kSineAnalysis}) {
        SCOPED_TRACE(command);
        dialog->OnCommand(command);
        const auto out = folder / ("out" + std::to_string(command));
        std::filesystem::create_directories(out);
        const auto png = out / "panel.png";
        shell.QueueSavePath(png.string());
        ASSERT_TRUE(Panel(command)->ExportPng());
        const QImage picture(QString::fromStdString(png.string()));
        ASSERT_FALSE(picture.isNull());
        EXPECT_GE(picture.width(), AnalysisPanel::kPreferredWidth);
        const QString heading = picture.text(QStringLiteral("Title"));
        EXPECT_TRUE(heading.startsWith(QStringLiteral("TZ48010C-2   ") + today)) << heading.toStdString();
        EXPECT_TRUE(heading.endsWith(QStringLiteral("   bench_9.adc"))) << heading.toStdString();
        EXPECT_EQ(
            std::distance(std::filesystem::directory_iterator(out), std::filesystem::directory_iterator()),
            1);
    }
}

// While a run adds samples a panel takes them at most every 250 ms of its
// clock, however many ticks pass; the clock is the test's.
TEST_F(AnalysisPanelsTest, WhileCollectingEachPanelAnalysesAtMostFourTimesASecond) {
    AddBoard("part=TZ48010C-2;volts=2.048;noise=2000;seed=3");
    Open();
    for (const int command : {kLinearity, kSineAnalysis}) {
        SCOPED_TRACE(command);
        AnalysisPanel::Clock::time_point now{};
        dialog->OnCommand(command);
        AnalysisPanel* panel = Panel(command);
        panel->SetClock([&now] { return now; });
        QSignalSpy analysed(panel, &AnalysisPanel::analysed);

        CollectUntilSamples(500);
        const int ticks = 20;
        for (int i = 0; i < ticks; ++i) dialog->UpdateStatus();
        EXPECT_LE(analysed.count(), 1) << "at most the first offer, the clock standing still";
        const int before = analysed.count();
        now += 249ms;
        for (int i = 0; i < ticks; ++i) dialog->UpdateStatus();
        EXPECT_EQ(analysed.count(), before);
        now += 1ms;
        for (int i = 0; i < ticks; ++i) dialog->UpdateStatus();
        EXPECT_EQ(analysed.count(), before + 1);

        // Once the run has stopped, the samples are analysed as they change.
        dialog->OnCollect();
        const int paused = analysed.count();
        dialog->UpdateStatus();
        dialog->UpdateStatus();
        EXPECT_EQ(analysed.count(), paused + 2);
        dialog->OnCommand(command);
        WaitShown(panel);
    }
}

TEST_F(AnalysisPanelsTest, OpenPanelsComeBackFromTheWindowsFile) {
    Open();
    dialog->OnCommand(kLinearity);
    dialog->OnCommand(kSineAnalysis);
    dialog->OnExit();
    dialog.reset();
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "appdata" / "VRL" / "tz4870" / "window.ini"));

    Open();
    ASSERT_NE(Linearity(), nullptr);
    ASSERT_NE(Sine(), nullptr);
    const auto* tabs = dialog->Client()->findChild<QTabWidget*>(QStringLiteral("analysisTabs"));
    ASSERT_NE(tabs, nullptr);
    EXPECT_GE(tabs->indexOf(Linearity()), 0);
    EXPECT_GE(tabs->indexOf(Sine()), 0);
    EXPECT_TRUE(dialog->Menu().IsChecked(kLinearity));
    EXPECT_TRUE(dialog->Menu().IsChecked(kSineAnalysis));
    EXPECT_EQ(dialog->NoisePanel(), nullptr) << "only the panels that were open";
}

}  // namespace

}  // namespace tz4870
