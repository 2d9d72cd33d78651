/*
 * Prints pages through the real printer path into PDF files and reads them back with PdfInfo and
 * PdfLines. SetUp fills the sample window and the options; Print then queues the dialog answer,
 * builds a SampleReport from both and runs the job.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QGuiApplication>
#include <filesystem>

#include "acquisition/SampleWindow.h"
#include "report/PrintJob.h"
#include "report/SampleReport.h"
#include "platform/shell/ScriptedShell.h"
#include "tests/report/PdfText.h"

namespace tz4870 {

namespace {

namespace fs = std::filesystem;

// Printers and fonts need the one application object of the test program.
void EnsureGuiApp() {
    // QGuiApplication keeps a reference to argc and uses argv for as long as it lives, so these
    // are static. The object is created on the first call only and is not deleted.
    static int argc = 1;
    static char name[] = "print_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}

class PrintToPdf : public ::testing::Test {
  protected:
    void SetUp() override {
        EnsureGuiApp();
        // The process id keeps test programs running at the same time apart; the folder is emptied
        // first in case an earlier run left one behind.
        dir = fs::temp_directory_path() / ("tz4870-print-pdf-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Ten each of the codes 2046 to 2050: the mean is 2048 and the RMS noise is the square
        // root of (4 + 1 + 0 + 1 + 4) / 5, or 1.41.
        for (int i = 0; i < 50; ++i) window.AddSample(2048 + (i % 5) - 2);
        options.partName = L"TZ48010C-2";
    }
    void TearDown() override { fs::remove_all(dir); }

    bool Print(const fs::path& pdf, bool chooseLandscape, bool& printLandscape) {
        shell.QueuePrint(ScriptedShell::PdfPrinter(pdf.string(), chooseLandscape));
        // The input points at plots inside the report, so the report must stay alive until Run
        // returns.
        SampleReport report(window, options);
        return PrintJob::ForPrinters(shell, ShellOwner{}, "help@tz4870.example")
            .Run(printLandscape, [&report] { return report.Input(); });
    }

    fs::path dir;
    ScriptedShell shell;
    SampleWindow window;
    SampleReportOptions options;
};

TEST_F(PrintToPdf, ChosenPdfFileGetsThePage) {
    for (const bool landscape : {true, false}) {
        const fs::path pdf = dir / (landscape ? "landscape.pdf" : "portrait.pdf");
        // Starts as the opposite of the choice, so the check below fails unless Run stores it.
        bool printLandscape = !landscape;
        ASSERT_TRUE(Print(pdf, landscape, printLandscape));
        EXPECT_EQ(printLandscape, landscape);
        EXPECT_TRUE(shell.Boxes().empty());
        EXPECT_EQ(PdfInfo(pdf, "Page size"), landscape ? "842 x 595 pts (A4)" : "595 x 842 pts (A4)");
        // Tests for a prefix only, because the rest of the title is today's date.
        EXPECT_EQ(PdfInfo(pdf, "Title").rfind("TZ48010C-2_", 0), 0u);
        const auto lines = PdfLines(pdf);
        EXPECT_TRUE(Contains(lines, "TZ48010C-2")) << ::testing::PrintToString(lines);
        EXPECT_TRUE(Contains(lines, "DC: 2048 (2.048 Volts), RMS Noise: 1.41, Reference Voltage: 4.096"))
            << ::testing::PrintToString(lines);
        EXPECT_TRUE(Contains(lines, "# Samples: 50, # RMS Samples: 50, Bin Width: 1, Center Bin: 2048"))
            << ::testing::PrintToString(lines);
    }
}

TEST_F(PrintToPdf, UnwritableFileShowsPrintError) {
    bool printLandscape = true;
    EXPECT_FALSE(Print(dir / "no-such-folder" / "page.pdf", false, printLandscape));
    EXPECT_FALSE(printLandscape);
    const auto boxes = shell.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].request.title, "Print Error");
    EXPECT_EQ(boxes[0].request.icon, ShellIcon::Error);
}

}  // namespace

}  // namespace tz4870
