/*
 * Runs the File menu's print command with a scripted print dialog, once answered with a PDF
 * printer and once cancelled. In both cases the display timer must be running again afterwards and
 * no message box may appear.
 */
#include "app/MainMenu.h"
#include "platform/shell/ScriptedShell.h"
#include "tests/app/CommandsFixture.h"
#include "tests/report/PdfText.h"

namespace tz4870 {

namespace {

using PrintCommandTest = CommandsFixture;

TEST_F(PrintCommandTest, FilePrintWritesThePageOfTheSamplesOnShow) {
    AddBoard("part=TZ48010C-2;volts=1.5;noise=500;seed=7");
    Open();
    CollectUntilSamples(200);
    const auto pdf = folder / "page.pdf";
    // False selects the upright page here, which is why the size below is 595 wide by 842 high.
    shell.QueuePrint(ScriptedShell::PdfPrinter(pdf.string(), false));
    dialog->Menu().Action(MenuCommand::kPrint)->trigger();

    ASSERT_TRUE(std::filesystem::exists(pdf));
    const std::vector<std::string> lines = PdfLines(pdf);
    EXPECT_TRUE(Contains(lines, "TZ48010C-2")) << "the part name heads the page";
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.rfind("# Samples: ", 0) == 0; }));
    EXPECT_EQ(PdfInfo(pdf, "Page size"), "595 x 842 pts (A4)") << "the orientation chosen in the dialog";
    EXPECT_EQ(PdfInfo(pdf, "Title").rfind("TZ48010C-2_", 0), 0u) << "the document is named after the part";
    EXPECT_TRUE(dialog->IsTimerRunning()) << "the display resumes after printing";
    EXPECT_TRUE(shell.Boxes().empty());
}

TEST_F(PrintCommandTest, CancellingTheDialogShowsNothingAndResumesTheDisplay) {
    AddBoard();
    Open();
    // An empty answer plays the user cancelling, which must not be treated as a printing error.
    shell.QueuePrint(std::nullopt);
    dialog->OnCommand(MenuCommand::kPrint);
    EXPECT_TRUE(shell.Boxes().empty());
    EXPECT_TRUE(dialog->IsTimerRunning());
}

}  // namespace

}  // namespace tz4870
