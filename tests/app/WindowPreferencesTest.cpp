#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>

#include "app/MainMenu.h"
#include "ui/COptionsDlg.h"
#include "ui/LongEdit.h"
#include "ui/LogDlg.h"
#include "platform/files/Files.h"
#include "ui/CColorsDlg.h"
#include "ui/PlotPanel.h"
#include "prefs/PreferenceTable.h"
#include "prefs/PrefsLocation.h"
#include "prefs/PrefsPersistence.h"
#include "tests/app/CommandsFixture.h"

namespace tz4870 {

namespace {

using namespace MenuCommand;

class PreferencesTest : public CommandsFixture {
  protected:
    // Closes and reopens the window as a user would. OnExit must come first because it writes the
    // file, and the old dialog is destroyed before the new one reads it.
    void Restart() {
        dialog->OnExit();
        dialog.reset();
        Open();
    }

    // The lines of the UTF-16 preferences file.
    std::vector<std::string> FileLines() const {
        const std::string bytes = TempFolder::Read(PrefsFile());
        // The two bytes mark UTF-16 with the low byte first. This is an EXPECT because an ASSERT
        // cannot be used in a function that returns a value.
        EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
        std::u16string units;
        // Joins each pair of bytes, low byte first, so 74 00 becomes 0x0074, the letter t. The
        // casts to unsigned char keep bytes from 0x80 up from being extended with their sign. A
        // single byte left at the end is dropped.
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
            units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                           static_cast<unsigned char>(bytes[i + 1]) << 8);
        const QStringList lines = QString::fromStdU16String(units).split(QStringLiteral("\r\n"));
        std::vector<std::string> result;
        for (const QString& line : lines) result.push_back(line.toStdString());
        // A file that ends with a line break splits into one empty item too many, so "a" and "b",
        // each with its break, would give three. Only that last item is removed.
        if (!result.empty() && result.back().empty()) result.pop_back();
        return result;
    }

    // The folder is passed in because the default settings depend on it, so the expected values
    // are worked out on the machine that runs the test.
    static Preferences Defaults() { return PreferenceTable::Defaults(Files::DefaultFilesFolder()); }
};

TEST_F(PreferencesTest, EveryCommandsChoiceSurvivesARestart) {
    Open();
    EXPECT_EQ(dialog->CurrentPreferences(), Defaults()) << "no file: every default";

    shell.QueueDialog([this] {
        COptionsDlg& options = dialog->OptionsDialog();
        options.unitsChoice = COptionsDlg::kPpmId;
        options.sampleCount = 2000;
        options.rmsSamples = 128;
        options.readAhead = 16;
        return DialogResult::Ok;
    });
    dialog->OnCommand(kOptions);

    const CColorsDlg::Scheme custom{Color(10, 20, 30), Color(40, 50, 60), Color(70, 80, 90),
                                    Color(100, 110, 120)};
    shell.QueueDialog([&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* colors = qobject_cast<CColorsDlg*>(widget)) {
                colors->backColor = custom.back;
                colors->axesColor = custom.axes;
                colors->plotColor = custom.plot;
                colors->printColor = custom.print;
            }
        }
        return DialogResult::Ok;
    });
    dialog->OnCommand(kColors);

    // The logging settings are kept once the dialog is confirmed, even when
    // the run does not start.
    const auto logPath = folder / "my log 7.adc";
    TempFolder::Write(logPath, "");
    shell.QueueDialog([&] {
        LogDlg& log = dialog->LogDialog();
        log.show();
        FindControl<QRadioButton>(&log, LogDlg::kTimeMode)->click();
        log.periodEdit->SetValue(50);
        log.hoursEdit->SetValue(0);
        log.minutesEdit->SetValue(2);
        log.secondsEdit->SetValue(30);
        log.pathEdit->setText(QString::fromStdWString(logPath.wstring()));
        FindControl<QPushButton>(&log, 1)->click();
        return DialogResult::Ok;
    });
    shell.QueueAnswer(ShellAnswer::Cancel);
    dialog->OnCommand(kDataLogging);

    dialog->OnCommand(MainControlId::kPoints);
    dialog->OnCommand(kFullscale);
    dialog->OnCommand(kShowLinePlot);
    dialog->OnCommand(kShowHistogram);
    const auto dataPath = folder / "saved_2.adc";
    shell.QueueSavePath(dataPath.string());
    dialog->OnCommand(kSaveData);

    Preferences expected = Defaults();
    expected.unitsChoice = Preferences::kUnitsPpm;
    expected.sampleCount = 2000;
    expected.rmsSamples = 128;
    expected.backColor = 0x1E140A;
    expected.axesColor = 0x3C3228;
    expected.plotColor = 0x5A5046;
    expected.printColor = 0x786E64;
    expected.pointCount = 3000;
    expected.durationMode = Preferences::kTimeMode;
    expected.samplePeriod = 50;
    expected.pointsMode = true;
    expected.fullscale = true;
    expected.showLinePlot = false;
    expected.showHistogram = false;
    expected.logPath = logPath.wstring();
    expected.dataPath = dataPath.wstring();
    expected.readAhead = 16;
    EXPECT_EQ(dialog->CurrentPreferences(), expected);
    EXPECT_FALSE(std::filesystem::exists(PrefsFile())) << "nothing is saved before the program closes";

    Restart();
    EXPECT_EQ(dialog->CurrentPreferences(), expected);
    EXPECT_EQ(FileLines(), (std::vector<std::string>{
                               "type \"preferences\"",
                               "version 120424",
                               "units \"ppm\"",
                               "nsamp 2000",
                               "nrms 128",
                               "backcolor " + std::to_string(expected.backColor),
                               "axescolor " + std::to_string(expected.axesColor),
                               "plotcolor " + std::to_string(expected.plotColor),
                               "printcolor " + std::to_string(expected.printColor),
                               "logpoints 3000",
                               "logformat \"time\"",
                               "logdt 50",
                               "plotpoints true",
                               "fullscale true",
                               "printlandscape true",
                               "showlineplot false",
                               "showhistogram false",
                               "logpath \"" + logPath.string() + "\"",
                               "datapath \"" + dataPath.string() + "\"",
                               "readahead 16",
                           }));

    // Restored through the same operations as the commands, so the window
    // shows them as the commands left it.
    EXPECT_EQ(dialog->Units(), DisplayUnits::Ppm);
    EXPECT_EQ(dialog->GetLinePlot().yTitle, "PPM");
    EXPECT_EQ(dialog->Session().DisplayCapacity(), 2000);
    EXPECT_EQ(dialog->Session().RmsCount(), 128);
    EXPECT_EQ(dialog->Session().ReadAhead(), 16);
    EXPECT_EQ(dialog->GetHistogramPlot().backColor, custom.back);
    EXPECT_EQ(dialog->LogDialog().minutesEdit->Value(), 2);
    EXPECT_EQ(dialog->LogDialog().secondsEdit->Value(), 30);
    EXPECT_TRUE(dialog->Menu().IsChecked(kFullscale));
    EXPECT_FALSE(dialog->Menu().IsChecked(kShowLinePlot));
    EXPECT_FALSE(dialog->Menu().IsChecked(kShowHistogram));
    EXPECT_EQ(Control(MainControlId::kFullscale)->toolTip(), "Set deviation from DC");
    EXPECT_EQ(Control(MainControlId::kPoints)->toolTip(), "Set lines");
    EXPECT_EQ(Control(MainControlId::kShowLinePlot)->toolTip(), "Show line plot");
    EXPECT_FALSE(Control(MainControlId::kLinePanel)->isVisibleTo(dialog->Client()));
    EXPECT_FALSE(Control(MainControlId::kHistogramPanel)->isVisibleTo(dialog->Client()));
}

TEST_F(PreferencesTest, ResetRestoresEveryDefaultAndLeavesNoFileUntilClosing) {
    Preferences changed = Defaults();
    changed.unitsChoice = Preferences::kUnitsAdcCounts;
    changed.sampleCount = 500;
    changed.backColor = 0xC0C0C0;
    changed.pointsMode = true;
    changed.printLandscape = false;
    changed.showHistogram = false;
    changed.logPath = L"/elsewhere/log_9.adc";
    changed.dataPath = L"/elsewhere/data_9.adc";
    changed.readAhead = 8;
    ASSERT_TRUE(SavePreferences(PrefsLocation::ForCurrentUser(), changed));
    Open();
    ASSERT_EQ(dialog->CurrentPreferences(), changed);
    ASSERT_EQ(dialog->Session().ReadAhead(), 8);

    shell.QueueAnswer(ShellAnswer::Yes);
    dialog->Menu().Action(kResetPreferences)->trigger();
    EXPECT_EQ(dialog->CurrentPreferences(), Defaults());
    EXPECT_FALSE(std::filesystem::exists(PrefsFile()));
    EXPECT_EQ(dialog->Session().DisplayCapacity(), 1000);
    EXPECT_EQ(dialog->Session().ReadAhead(), 1);
    EXPECT_FALSE(dialog->GetHistogramPlot().backColor == Color(192, 192, 192));
    EXPECT_TRUE(Control(MainControlId::kHistogramPanel)->isVisibleTo(dialog->Client()));
    EXPECT_EQ(Control(MainControlId::kPoints)->toolTip(), "Set points");
    ASSERT_EQ(shell.Boxes().size(), 1u) << "only the question before the reset";
    EXPECT_EQ(shell.Boxes()[0].request.buttons, ShellButtons::YesNo);

    dialog->OnExit();
    ASSERT_TRUE(std::filesystem::exists(PrefsFile()));
    EXPECT_EQ(LoadPreferences(PrefsLocation::ForCurrentUser()), Defaults());
}

TEST_F(PreferencesTest, ResetAnsweredNoKeepsTheFileAndTheSettings) {
    Preferences changed = Defaults();
    changed.sampleCount = 500;
    changed.dataPath = L"/elsewhere/data_9.adc";
    ASSERT_TRUE(SavePreferences(PrefsLocation::ForCurrentUser(), changed));
    // The raw bytes are kept, so the comparison at the end would also show a change in layout or
    // order that loads to the same settings.
    const std::string before = TempFolder::Read(PrefsFile());
    Open();

    shell.QueueAnswer(ShellAnswer::No);
    dialog->Menu().Action(kResetPreferences)->trigger();
    ASSERT_EQ(shell.Boxes().size(), 1u);
    EXPECT_EQ(shell.Boxes()[0].request.title, "Reset Preferences");
    EXPECT_EQ(dialog->CurrentPreferences(), changed);
    EXPECT_EQ(TempFolder::Read(PrefsFile()), before);
}

// The window's place is not a preference: it comes back from a file of its
// own, and the preferences file is what it would be without it.
TEST_F(PreferencesTest, SizeAndNoisePanelComeBackFromAFileOfTheirOwn) {
    Open();
    dialog->resize(1000, 640);
    dialog->OnCommand(kNoiseAnalysis);
    const QSize size = dialog->size();
    const Preferences chosen = dialog->CurrentPreferences();
    dialog->OnExit();
    dialog.reset();

    const std::filesystem::path placement = folder / "appdata" / "VRL" / "tz4870" / "window.ini";
    EXPECT_TRUE(std::filesystem::is_regular_file(placement));
    // Under the key the noise analysis registers, the one the file always had.
    const QSettings kept(QString::fromStdString(placement.string()), QSettings::IniFormat);
    EXPECT_TRUE(kept.value("window/noisePanelOpen").toBool());
    EXPECT_FALSE(kept.value("window/linearityPanelOpen").toBool());
    const PrefsLocation elsewhere{(folder / "elsewhere").wstring(), L"/desktop"};
    ASSERT_TRUE(SavePreferences(elsewhere, chosen));
    EXPECT_EQ(TempFolder::Read(PrefsFile()), TempFolder::Read(elsewhere.FilePath())) << "byte for byte";

    Open();
    EXPECT_EQ(dialog->size(), size);
    ASSERT_NE(dialog->NoisePanel(), nullptr);
    EXPECT_TRUE(dialog->Menu().IsChecked(kNoiseAnalysis));

    // Closed again, it stays closed at the next start.
    dialog->OnCommand(kNoiseAnalysis);
    dialog->OnExit();
    dialog.reset();
    Open();
    EXPECT_FALSE(dialog->Menu().IsChecked(kNoiseAnalysis));
}

TEST_F(PreferencesTest, StartUpAppliesTheFileWithoutAskingForADevice) {
    Preferences saved = Defaults();
    saved.sampleCount = 3000;
    saved.fullscale = true;
    saved.showLinePlot = false;
    ASSERT_TRUE(SavePreferences(PrefsLocation::ForCurrentUser(), saved));
    Open();
    EXPECT_TRUE(shell.Boxes().empty())
        << "the display reset of a new size must not prompt for the controller";
    EXPECT_EQ(dialog->Session().DisplayCapacity(), 3000);
    EXPECT_EQ(dialog->GetLinePlot().windowLength, 3000);
    EXPECT_TRUE(dialog->GetLinePlot().fullscale);
    const QWidget* histogram = Control(MainControlId::kHistogramPanel);
    EXPECT_EQ(histogram->geometry().width(), dialog->Client()->width() - 20);
}

// What the controller sees: a collection keeps as many sample commands on
// their way as the file says (within the link's limit), and the value goes
// back into the file at close. A file of an older version has no such line
// and collects one command at a time, as that version did.
TEST_F(PreferencesTest, ReadAheadFromTheFileDrivesCollectAndIsSavedAtClose) {
    // The value in the file, the number of commands under way and the value saved at close are
    // given apart, because a limit can come between them: 200 in the file runs as 64 and is saved
    // as 64.
    const struct {
        const char* name;
        std::int32_t inFile;
        int inFlight;
        std::vector<std::string> savedAfterPaths;  // none at the default, as older versions write
    } cases[] = {
        {"older version", 1, 1, {}},
        {"readahead 8", 8, 8, {"readahead 8"}},
        {"beyond the link's limit", 200, 64, {"readahead 64"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Preferences inFile = Defaults();
        inFile.readAhead = c.inFile;
        ASSERT_TRUE(SavePreferences(PrefsLocation::ForCurrentUser(), inFile));
        // A value of 1 is the default and gets no line of its own, so the last line of the file
        // starts with readahead only in the other cases.
        ASSERT_EQ(FileLines().back().starts_with("readahead"), c.inFile != 1);

        // Each case gets a new driver, made before the board is added and the window opened, so
        // the highest count of one case cannot carry over into the next.
        usb = std::make_shared<SimulatedUsbDriver>(SimClock::Mode::Virtual);
        const std::string serial = AddBoard();
        Open();
        EXPECT_EQ(dialog->OptionsDialog().readAhead, c.inFlight);
        // 500 samples are far more than the 64 commands of the largest case, so there is enough
        // work to fill the read-ahead.
        CollectUntilSamples(500);
        dialog->OnCollect();
        // The driver keeps the highest number of samples owed at one time, and the test wants it
        // equal to the limit: neither fewer nor more.
        EXPECT_EQ(usb->Stats(serial).mostSamplesOwed, c.inFlight);
        EXPECT_TRUE(shell.Boxes().empty());

        dialog->OnExit();
        dialog.reset();
        const std::vector<std::string> lines = FileLines();
        // The lines below are taken by position, so the test stops here if the file is too short
        // for them.
        ASSERT_GE(lines.size(), 19u);
        EXPECT_TRUE(lines[18].starts_with("datapath "));
        // The first 19 lines are present in every case and end with datapath at index 18. What
        // follows is either the one readahead line or nothing.
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 19, lines.end()), c.savedAfterPaths);
    }
}

TEST_F(PreferencesTest, ResetWithDataOnDisplayShowsItInTheDefaultUnits) {
    Preferences ppm = Defaults();
    ppm.unitsChoice = Preferences::kUnitsPpm;
    ASSERT_TRUE(SavePreferences(PrefsLocation::ForCurrentUser(), ppm));
    AddBoard();
    Open();
    CollectUntilSamples();
    dialog->OnCollect();
    EXPECT_EQ(StatusText(), L"DC: 2048 (500000 PPM), RMS Noise 0");

    shell.QueueAnswer(ShellAnswer::Yes);
    dialog->OnCommand(kResetPreferences);
    EXPECT_EQ(StatusText(), L"DC: 2048 (2.048 Volts), RMS Noise 0");
    // The quiet samples sit in the centre bin, not at their raw code.
    const HistogramPlot& histogram = dialog->GetHistogramPlot();
    const auto centre = std::find(histogram.xValues.begin(), histogram.xValues.end(), 0.0);
    ASSERT_NE(centre, histogram.xValues.end());
    EXPECT_EQ(histogram.yValues[static_cast<std::size_t>(centre - histogram.xValues.begin())],
              dialog->Session().Snapshot().count);
}

}  // namespace

}  // namespace tz4870
