#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/MainMenu.h"
#include "datafiles/DataFileHeader.h"
#include "platform/shell/ScriptedShell.h"
#include "prefs/Preferences.h"
#include "tests/app/CommandsFixture.h"

namespace tz4870 {

namespace {

using namespace MenuCommand;

// A data file shown in the window: the whole of it on the trace, and its name
// and size beside the status line until the live view takes over.
class LoadedFileViewTest : public CommandsFixture {
  protected:
    // A 12-bit file of `written` of its `announced` codes, ended by END only
    // when all are there; its codes step from 100 to 200 halfway unless
    // `code` gives them.
    std::filesystem::path DataFile(const std::string& name, int announced, int written,
                                   const std::function<int(int)>& code = {}) {
        std::string text = DataFileHeader::ForLog(L"TZ48010C-2", 12, 4.096, 1.0, announced).Format();
        for (int i = 0; i < written; ++i)
            text += std::to_string(code ? code(i) : i < written / 2 ? 100 : 200) + "\r\n";
        if (written == announced) text += "END\r\n";
        TempFolder::Write(folder / name, text);
        return folder / name;
    }

    void Load(const std::filesystem::path& path) {
        shell.QueueOpenPath(path.string());
        dialog->OnCommand(kLoadData);
    }

    std::wstring Detail() const { return Title()->DetailText(); }
};

TEST_F(LoadedFileViewTest, TheTraceSpansEveryLoadedCodeAndStaysWithTheWindowWhenCollecting) {
    Open();
    Load(DataFile("step.adc", 2000, 2000));
    const LinePlot& trace = dialog->GetLinePlot();
    ASSERT_EQ(trace.yValues.size(), 2000u);
    EXPECT_EQ(trace.xMax, 2000) << "the step at code 1000 lies inside the plot";
    EXPECT_EQ(trace.windowLength, 2000);

    // A collection keeps the grown window: its newest samples are the ones
    // at the right edge, not beyond it.
    AddBoard();
    CollectUntilSamples(50);
    dialog->OnCollect();
    EXPECT_EQ(dialog->Session().DisplayCapacity(), 2000);
    EXPECT_EQ(dialog->GetLinePlot().xMax, 2000);
}

TEST_F(LoadedFileViewTest, TheStatusLineNamesTheFileAndItsPointsUntilCollectTakesOver) {
    Open();
    const struct {
        const char* name;
        int announced;
        int written;
        const wchar_t* detail;
    } cases[] = {
        {"whole.adc", 2000, 2000, L" (500μ Volts), whole.adc: 2000 points"},
        {"cut.adc", 3000, 1200, L" (500μ Volts), cut.adc: 1200 of 3000 points (ended early)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load(DataFile(c.name, c.announced, c.written, [](int i) { return 2000 + i % 2; }));
        EXPECT_EQ(StatusText(), L"DC: 2001 (2.001 Volts), RMS Noise 0.5");
        EXPECT_EQ(Detail(), c.detail);
    }

    AddBoard();
    CollectUntilSamples(50);
    EXPECT_TRUE(WaitUntil([&] { return Detail().find(L" samples") != std::wstring::npos; }))
        << "the live view says so";
    EXPECT_EQ(Detail().find(L"cut.adc"), std::wstring::npos);
}

TEST_F(LoadedFileViewTest, AFileNamedOnTheCommandLineIsShownAsLoadDataShowsIt) {
    Open();
    const auto path = DataFile("start.adc", 400, 400, [](int i) { return 2000 + i % 2; });
    dialog->OpenDataFile(path.string());
    EXPECT_EQ(dialog->Session().Snapshot().count, 400);
    EXPECT_EQ(StatusText(), L"DC: 2001 (2.001 Volts), RMS Noise 0.5");
    EXPECT_EQ(Detail(), L" (500μ Volts), start.adc: 400 points");
    EXPECT_EQ(dialog->CurrentPreferences().dataPath, path.wstring());
    EXPECT_TRUE(shell.FileDialogs().empty()) << "no dialog asks for the file";

    dialog->OpenDataFile((folder / "missing.adc").string());
    ASSERT_EQ(shell.Boxes().size(), 1u);
    EXPECT_EQ(shell.Boxes()[0].request.title, "Error reading data");
    EXPECT_EQ(dialog->Session().Snapshot().count, 400) << "the file on display stays";
}

}  // namespace

}  // namespace tz4870
