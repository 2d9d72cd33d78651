/*
 * Drives the main window's save, load and print commands from end to end, with real files in a
 * temporary folder and a scripted shell in place of the user. A test queues the answer a dialog
 * will give, runs the command, then checks the file written, the samples displayed and the dialogs
 * or message boxes the shell recorded. Answers must be queued before the command runs, and the
 * records pile up until they are cleared. Tests with a board collect from a simulated one, while
 * the others write their data files by hand.
 */
#include "app/MainMenu.h"
#include "datafiles/DataFileHeader.h"
#include "platform/shell/ScriptedShell.h"
#include "prefs/Preferences.h"
#include "tests/app/CommandsFixture.h"
#include "tests/report/PdfText.h"
#include "ui/COptionsDlg.h"

namespace tz4870 {

namespace {

using namespace MenuCommand;

// Adds to the window and temporary folder of the base fixture what the save and load tests share:
// a way to fill the display, to read it back, and to spell out the code lines expected in a file.
class DataCommandsTest : public CommandsFixture {
  protected:
    // Returns a copy of what the session holds at this moment. While a collection runs, two calls
    // can differ, so tests that compare an earlier copy with a later one pause first.
    std::vector<std::int32_t> Displayed() const { return dialog->Session().Snapshot().samples; }

    // Collects from a noisy board until the display holds `count` samples,
    // then pauses.
    void CollectNoisy(int count) {
        AddBoard("part=TZ48010C-2;volts=1.0;noise=3000;seed=7");
        Open();
        CollectUntilSamples(count);
        // The same command that starts a collection pauses a running one. The display may by now
        // hold more than `count` samples, so tests take the real number from Displayed().
        dialog->OnCollect();
    }

    // Builds the expected lines independently of the code that saves them: one decimal code a
    // line, each ended by CR LF whatever the platform.
    static std::string CodeLines(const std::vector<std::int32_t>& samples) {
        std::string lines;
        for (std::int32_t sample : samples) lines += std::to_string(sample) + "\r\n";
        return lines;
    }
};

TEST_F(DataCommandsTest, SavedDataLoadsBackIntoAnotherWindow) {
    CollectNoisy(300);
    const std::vector<std::int32_t> saved = Displayed();
    const auto path = folder / "run_3.adc";
    shell.QueueSavePath(path.string());
    dialog->Menu().Action(kSaveData)->trigger();

    // With 4096 codes over 4.096 V, one code is 0.001 V, the step given in the second and fourth
    // lines. The last header line begins with the number of codes that follow, so it is built from
    // the samples really saved.
    const std::string expectedHeader =
        "TZ48010C-2,101\r\nADC,4096,4.096,0.001,0.0\r\nChanID,0,0,CH0,0-4.096\r\n"
        "0,4.096,0.001,0.0,Volts\r\n" +
        std::to_string(saved.size()) + ",1,    ,X\r\n";
    EXPECT_EQ(TempFolder::Read(path), expectedHeader + CodeLines(saved) + "END\r\n");
    EXPECT_EQ(dialog->CurrentPreferences().dataPath, path.wstring());

    // The first window is destroyed before the second opens, so the samples compared below must
    // have come from the file and not from the session that collected them.
    dialog->OnExit();
    dialog.reset();
    Open();
    shell.QueueOpenPath(path.string());
    dialog->Menu().Action(kLoadData)->trigger();
    EXPECT_EQ(Displayed(), saved);
    EXPECT_NE(StatusText().find(L"DC: "), std::wstring::npos) << "the status line shows the loaded data";
    EXPECT_EQ(dialog->GetLinePlot().yValues.size(), saved.size());
    EXPECT_TRUE(shell.Boxes().empty());
}

// The file is saved and loaded all the same; only the path is not kept for
// the next start, where it would come back broken, and the user hears why.
TEST_F(DataCommandsTest, APathThePreferencesCannotHoldIsUsedButNotRemembered) {
    CollectNoisy(50);
    const std::vector<std::int32_t> saved = Displayed();
    const std::wstring remembered = dialog->CurrentPreferences().dataPath;
    const auto path = folder / "two\nlines.adc";
    shell.QueueSavePath(path.string());
    dialog->Menu().Action(kSaveData)->trigger();
    shell.QueueOpenPath(path.string());
    dialog->Menu().Action(kLoadData)->trigger();

    EXPECT_TRUE(std::filesystem::is_regular_file(path));
    EXPECT_EQ(Displayed(), saved);
    EXPECT_EQ(dialog->CurrentPreferences().dataPath, remembered);
    // One box comes from the save and one from the load: each command tries to remember the path
    // and reports the refusal on its own.
    ASSERT_EQ(shell.Boxes().size(), 2u);
    for (const auto& box : shell.Boxes())
        EXPECT_NE(box.request.text.find("it holds a line break"), std::string::npos);
}

TEST_F(DataCommandsTest, SaveProposesTheNextFreeNumberedNameAndAsksBeforeReplacing) {
    Open();
    TempFolder::Write(folder / "run_3.adc", "x");
    // An empty answer stands for a cancelled dialog. Save and open answers are queued apart, so
    // this one waits for the save although the load runs first.
    shell.QueueSavePath(std::nullopt);
    shell.QueueOpenPath((folder / "run_3.adc").string());
    dialog->OnCommand(kLoadData);  // only to make run_3.adc the last path used
    // Drops what the load recorded, so that the first file dialog found below is the one of the
    // save.
    shell.ClearRecords();
    dialog->OnCommand(kSaveData);

    ASSERT_EQ(shell.FileDialogs().size(), 1u);
    const FileDialogRequest request = shell.FileDialogs()[0].request;
    // The number in the last path goes up from 3 to 4, and the folder stays that of the last path.
    EXPECT_EQ(request.initialName, (folder / "run_4.adc").string());
    EXPECT_EQ(request.initialFolder, folder.path.string());
    EXPECT_EQ(request.defaultExtension, "adc");
    EXPECT_EQ(request.filter, "ADC Files (*.adc)|*.adc|All Files (*.*)|*.*||");
    EXPECT_TRUE(request.confirmOverwrite);
    EXPECT_EQ(TempFolder::Read(folder / "run_3.adc"), "x") << "cancelled: nothing written";
    EXPECT_TRUE(dialog->IsTimerRunning());
}

// A file named relative to the folder the program starts in (tz4870
// lin_w.adc): Save Data numbers the name and opens its dialog in that same
// folder, and the preferences keep the path whole, so that neither moves
// with the folder of the next start.
TEST_F(DataCommandsTest, ARelativeNameCountsFromTheFolderItWasGivenIn) {
    const std::filesystem::path launch = std::filesystem::current_path();
    std::filesystem::create_directories(folder / "checkout");
    TempFolder::Write(folder / "checkout" / "lin_w.adc",
                      "TZ48010C-2,101\r\nADC,4096,4.096,0.001,0.0\r\nChanID,0,0,CH0,0-4.096\r\n"
                      "0,4.096,0.001,0.0,Volts\r\n1,1,    ,X\r\n2048\r\nEND\r\n");
    // Takes the name numbered 0, so that for lin_w.adc, which has no number, the next free one is
    // lin_w1.adc.
    TempFolder::Write(folder / "checkout" / "lin_w0.adc", "x");
    std::filesystem::current_path(folder / "checkout");
    Open();
    dialog->OpenDataFile("lin_w.adc");
    shell.QueueSavePath(std::nullopt);
    dialog->OnCommand(kSaveData);
    // The current folder belongs to the whole process. It is put back before the checks, because a
    // failing ASSERT returns at once and would leave later tests in the temporary folder.
    std::filesystem::current_path(launch);

    EXPECT_EQ(dialog->CurrentPreferences().dataPath, (folder / "checkout" / "lin_w.adc").wstring());
    ASSERT_EQ(shell.FileDialogs().size(), 1u);
    const FileDialogRequest request = shell.FileDialogs()[0].request;
    EXPECT_EQ(request.initialName, (folder / "checkout" / "lin_w1.adc").string());
    EXPECT_EQ(request.initialFolder, (folder / "checkout").string());
}

TEST_F(DataCommandsTest, AnEmptyDisplaySavesTheHeaderAndEnd) {
    Open();
    shell.QueueSavePath((folder / "empty.adc").string());
    dialog->OnCommand(kSaveData);
    // With no board and no file loaded the part is written as NoDevice, and the sample count is 0,
    // with END directly after the header.
    EXPECT_EQ(TempFolder::Read(folder / "empty.adc"),
              "NoDevice,101\r\nADC,4096,4.096,0.001,0.0\r\nChanID,0,0,CH0,0-4.096\r\n"
              "0,4.096,0.001,0.0,Volts\r\n0,1,    ,X\r\nEND\r\n");
}

TEST_F(DataCommandsTest, FilesThatCannotBeWrittenOrReadAreNamedWithTheReason) {
    Open();
    const std::string missing = (folder / "no such folder" / "data.adc").string();
    const struct {
        const char* name;
        int command;
        std::string path;
        std::string title;
    } cases[] = {
        {"save into a missing folder", kSaveData, missing, "Error saving data"},
        {"load a missing file", kLoadData, missing, "Error reading data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shell.ClearRecords();
        // Only the answer this command will use is queued, so none is left over for the next case.
        if (c.command == kSaveData) shell.QueueSavePath(c.path);
        if (c.command == kLoadData) shell.QueueOpenPath(c.path);
        dialog->OnCommand(c.command);
        ASSERT_EQ(shell.Boxes().size(), 1u);
        const MessageBoxRequest box = shell.Boxes()[0].request;
        EXPECT_EQ(box.title, c.title);
        EXPECT_EQ(box.icon, ShellIcon::Error);
        EXPECT_NE(box.text.find(c.path), std::string::npos) << box.text;
        EXPECT_NE(box.text.find("No such file or directory"), std::string::npos) << box.text;
        EXPECT_TRUE(dialog->IsTimerRunning());
    }
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(DataCommandsTest, LoadRefusesAFileWithoutTheFormatMarkAndKeepsTheDisplay) {
    CollectNoisy(100);
    const std::vector<std::int32_t> before = Displayed();
    // The first line must hold a part name, a comma and 101. These lack the name, lack everything,
    // or carry another number; the rest of the file is the same each time, so the first line alone
    // decides.
    for (const char* firstLine : {"101", "", "TZ48010C-2,102"}) {
        SCOPED_TRACE(firstLine);
        shell.ClearRecords();
        TempFolder::Write(folder / "bad.adc",
                          std::string(firstLine) + "\r\nADC\r\n\r\n\r\n3,1,    ,X\r\n1\r\n2\r\n3\r\n");
        shell.QueueOpenPath((folder / "bad.adc").string());
        dialog->OnCommand(kLoadData);
        ASSERT_EQ(shell.Boxes().size(), 1u);
        EXPECT_EQ(shell.Boxes()[0].request.title, "Error reading data");
        EXPECT_EQ(shell.Boxes()[0].request.text, "There was an error while trying to load the dataFile");
        EXPECT_EQ(Displayed(), before);
    }
}

// Without a board, a 16-bit file recorded at 1.25 V with a span of 5 shows
// its own part, reference and volts, and prints its own samples.
TEST_F(DataCommandsTest, LoadedDataIsShownAndPrintedAsRecorded) {
    Open();
    // The codes alternate between 4000 and 4001, which gives the noise figure a value that can be
    // worked out by hand.
    std::string text = DataFileHeader::ForLog(L"TZ48016C-6", 16, 1.25, 5.0, 2000).Format();
    for (int i = 0; i < 2000; ++i) text += std::to_string(4000 + i % 2) + "\r\n";
    TempFolder::Write(folder / "recorded.adc", text + "END\r\n");
    shell.QueueOpenPath((folder / "recorded.adc").string());
    dialog->OnCommand(kLoadData);

    EXPECT_EQ(dialog->PartName(), L"TZ48016C-6");
    EXPECT_DOUBLE_EQ(dialog->DisplayScale(), 1.25 / 65536 * 5);
    // The volts belong to the rounded code shown: 4001 * 1.25 / 65536 * 5 = 0.381565, where 4000.5
    // would give 0.381517. Codes split evenly between two neighbours each lie 0.5 from their mean,
    // hence the RMS noise of 0.5.
    EXPECT_EQ(StatusText(), L"DC: 4001 (0.381565 Volts), RMS Noise 0.5");

    const auto pdf = folder / "page.pdf";
    shell.QueuePrint(ScriptedShell::PdfPrinter(pdf.string(), false));
    dialog->OnCommand(kPrint);
    const std::vector<std::string> lines = PdfLines(pdf);
    EXPECT_TRUE(Contains(lines, "TZ48016C-6"));
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("# Samples: 2000, # RMS Samples: 64", 0) == 0;
    })) << "the page counts the loaded samples";
    EXPECT_TRUE(shell.Boxes().empty());
}

// Load Data neither stops nor disturbs a collection: the file's codes are
// shown and the collection's new samples follow them; the board, the
// reference and the buttons stay the run's.
TEST_F(DataCommandsTest, LoadDuringACollectionShowsTheFileFollowedByNewSamples) {
    // A millisecond a conversion on the real clock, so that the file's codes
    // stay in view long enough to be looked at.
    usb->AddControllerWithOwnClock(
        SimulationConfig::Parse("part=TZ48010C-2;volts=2.048;noise=0;clock=real;convert=1000"));
    Open();
    // The file names another part, resolution, reference and span than the board, so a window that
    // took them over would fail the checks of part name and scale below.
    std::string text = DataFileHeader::ForLog(L"TZ48016C-6", 16, 1.25, 5.0, 100).Format();
    for (int i = 0; i < 100; ++i) text += "7\r\n";
    TempFolder::Write(folder / "loaded.adc", text + "END\r\n");
    CollectUntilSamples(5);
    const double scale = dialog->DisplayScale();

    shell.QueueOpenPath((folder / "loaded.adc").string());
    dialog->OnCommand(kLoadData);
    EXPECT_TRUE(shell.Boxes().empty());
    EXPECT_TRUE(dialog->Session().Collecting());
    EXPECT_EQ(dialog->PartName(), L"TZ48010C-2");
    EXPECT_DOUBLE_EQ(dialog->DisplayScale(), scale);
    EXPECT_EQ(CollectButton()->text(), "Pause");
    // Waiting for more than 110 samples makes sure that at least 11 new ones follow the file's
    // 100.
    ASSERT_TRUE(WaitUntil([&] { return Displayed().size() > 110u; }));
    const std::vector<std::int32_t> shown = Displayed();
    EXPECT_EQ(std::vector<std::int32_t>(shown.begin(), shown.begin() + 100),
              std::vector<std::int32_t>(100, 7));
    // Without noise, 2.048 V at 1 mV a code is code 2048, which cannot be mistaken for the file's
    // 7.
    EXPECT_EQ(shown.back(), 2048);

    dialog->OnCollect();
    EXPECT_FALSE(dialog->Session().Collecting());
    EXPECT_TRUE(shell.Boxes().empty());
}

TEST_F(DataCommandsTest, LoadSizesTheDisplayForTheFileUpToItsLimit) {
    Open();
    const struct {
        int announced;
        int written;
        int capacity;
        int shown;
    } cases[] = {
        // A file cut short (a cancelled log) shows only the codes it holds.
        {5, 3, 1000, 3},
        {20000, 20000, 20000, 20000},
        {50000, 50000, 30000, 30000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.announced);
        // The three empty header lines are accepted: the mark in the first line and the count in
        // the fifth are enough to load the codes.
        std::string text = "P,101\r\n\r\n\r\n\r\n" + std::to_string(c.announced) + ",1,    ,X\r\n";
        // The codes run from -17 to 82 and repeat every 100, so negative codes are loaded too.
        for (int i = 0; i < c.written; ++i) text += std::to_string(i % 100 - 17) + "\r\n";
        TempFolder::Write(folder / "big.adc", text + "END\r\n");
        shell.QueueOpenPath((folder / "big.adc").string());
        dialog->OnCommand(kLoadData);
        // The capacity follows the announced count between two bounds: 5 still gives 1000, 20000
        // is taken as it is, and 50000 is held to 30000.
        EXPECT_EQ(dialog->Session().DisplayCapacity(), c.capacity);
        const std::vector<std::int32_t> shown = Displayed();
        ASSERT_EQ(static_cast<int>(shown.size()), c.shown);
        // For 3 codes written the last is 2 - 17 = -15; for 20000 and for 50000 it is 99 - 17 =
        // 82.
        EXPECT_EQ(shown.back(), (c.written - 1) % 100 - 17);
    }
    EXPECT_EQ(dialog->OptionsDialog().sampleCount, 1000) << "the Options sample count stays";
}

}  // namespace

}  // namespace tz4870
