/*
 * Runs PrintJob through its cancelled, printed and failed paths without a real printer and checks
 * what each party was asked to do. The scripted shell answers the print dialog and keeps the
 * message boxes, while the factory in the fixture hands the job a FakeDocument that logs its steps
 * into FakePrinter. The log and the drawing surface belong to the fixture, so they can still be
 * read once the job and its document are gone. An answer has to be queued on the shell before Run;
 * with none queued the dialog counts as cancelled.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "report/PrintJob.h"
#include "report/PrintTexts.h"
#include "platform/draw/RecordingDeviceContext.h"
#include "platform/shell/ScriptedShell.h"

namespace tz4870 {

namespace {

// A printer that fails at the step it is told to and keeps everything else.
struct FakePrinter {
    PageMetrics page{3300, 2550, 300, 300};
    std::string failAt;  // "", "StartDoc", "StartPage" or "EndPage"
    std::vector<std::string> steps;
    std::wstring documentName;
    // Null until StartDoc has run, so Surface() may only be called after it.
    std::unique_ptr<RecordingDeviceContext> surface;
};

class FakeDocument : public PrintDocument {
  public:
    explicit FakeDocument(FakePrinter& printer) : printer(printer) {}
    PageMetrics Page() const override { return printer.page; }
    bool StartDoc(const std::wstring& name) override {
        printer.documentName = name;
        // Made before the outcome of the step is decided, so a surface exists even when StartDoc
        // is told to fail.
        printer.surface = std::make_unique<RecordingDeviceContext>(printer.page.width, printer.page.height,
                                                                   printer.page.dpiX, printer.page.dpiY);
        return Step("StartDoc");
    }
    bool StartPage() override { return Step("StartPage"); }
    DeviceContext& Surface() override { return *printer.surface; }
    bool EndPage() override { return Step("EndPage"); }
    void EndDoc() override { printer.steps.push_back("EndDoc"); }

  private:
    // Logs the step before judging it, so the failing step is itself in the list: failAt
    // "StartPage" leads to StartDoc, StartPage, EndDoc.
    bool Step(const std::string& name) {
        printer.steps.push_back(name);
        return printer.failAt != name;
    }
    FakePrinter& printer;
};

struct PrintJobFixture {
    PrintJob Job() {
        return PrintJob(shell, ShellOwner{&ownerTag}, "help@tz4870.example",
                        [this](const PrintSettings& settings) -> std::unique_ptr<PrintDocument> {
                            // Recorded before the check for a missing printer, so an empty list
                            // proves that the job never asked for a document.
                            chosen.push_back(settings);
                            // A null document is how the factory reports that the printer cannot
                            // be opened; the job must treat it like a failed step.
                            if (printerMissing) return nullptr;
                            return std::make_unique<FakeDocument>(printer);
                        });
    }
    bool Run(bool& landscape) {
        return Job().Run(landscape, [this] {
            // Counts the calls for input, which shows that a cancelled dialog gathers nothing and
            // a printed page gathers once.
            ++gathered;
            PrintReportInput input;
            input.partName = partName;
            return input;
        });
    }

    // Only its address is used: it plays the owner window, which the tests compare with what the
    // shell received.
    int ownerTag = 0;
    ScriptedShell shell;
    FakePrinter printer;
    bool printerMissing = false;
    std::vector<PrintSettings> chosen;
    std::wstring partName = L"NoDevice";
    int gathered = 0;
};

TEST(PrintJob, DialogIsPresetFromTheRememberedOrientationForPageOneOnly) {
    for (const bool landscape : {true, false}) {
        PrintJobFixture fixture;
        // Run takes the flag by reference, so it gets a copy and the loop value stays as the
        // expectation.
        bool remembered = landscape;
        EXPECT_FALSE(fixture.Run(remembered));
        const auto requests = fixture.shell.PrintRequests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].owner.window, &fixture.ownerTag);
        EXPECT_EQ(requests[0].landscape, landscape);
        EXPECT_EQ(requests[0].fromPage, 1);
        EXPECT_EQ(requests[0].toPage, 1);
        EXPECT_FALSE(requests[0].allowSelection);
        EXPECT_TRUE(requests[0].allowPrintToFile);
        // Cancelled: nothing printed, nothing shown, nothing remembered.
        EXPECT_EQ(remembered, landscape);
        EXPECT_TRUE(fixture.chosen.empty());
        EXPECT_EQ(fixture.gathered, 0);
        EXPECT_TRUE(fixture.shell.Boxes().empty());
    }
}

TEST(PrintJob, ConfirmedPagePrintsAndSetsTheOrientation) {
    PrintJobFixture fixture;
    // The page and the dialog answer are both portrait while the flag starts as landscape, so the
    // test passes only if Run changes the flag.
    fixture.printer.page = PageMetrics{2550, 3300, 300, 300};
    fixture.shell.QueuePrint(ScriptedShell::PdfPrinter("/tmp/unused.pdf", false));
    bool landscape = true;
    EXPECT_TRUE(fixture.Run(landscape));
    EXPECT_FALSE(landscape);
    EXPECT_EQ(fixture.printer.steps,
              (std::vector<std::string>{"StartDoc", "StartPage", "EndPage", "EndDoc"}));
    const std::string today = TodayPrintDate();
    EXPECT_EQ(fixture.printer.documentName, L"NoDevice_" + std::wstring(today.begin(), today.end()));
    EXPECT_EQ(fixture.gathered, 1);
    ASSERT_NE(fixture.printer.surface, nullptr);
    // The two summary lines are recorded before the part name, which puts the title at index 2.
    ASSERT_GE(fixture.printer.surface->texts.size(), 3u);
    EXPECT_EQ(fixture.printer.surface->texts[2].text, "NoDevice");
    EXPECT_TRUE(fixture.shell.Boxes().empty());
}

TEST(PrintJob, FailureShowsPrintErrorAndStillEndsTheDocument) {
    // EndDoc is expected even when StartDoc itself fails. Only the case without a document has no
    // steps, since there is nothing to end.
    const struct {
        const char* failAt;
        bool printerMissing;
        std::vector<std::string> steps;
    } cases[] = {
        {"StartDoc", false, {"StartDoc", "EndDoc"}},
        {"StartPage", false, {"StartDoc", "StartPage", "EndDoc"}},
        {"EndPage", false, {"StartDoc", "StartPage", "EndPage", "EndDoc"}},
        {"", true, {}},
    };
    for (const auto& c : cases) {
        PrintJobFixture fixture;
        fixture.printer.failAt = c.failAt;
        fixture.printerMissing = c.printerMissing;
        fixture.partName = L"TZ48078C-1";
        PrintSettings settings = ScriptedShell::PdfPrinter("/tmp/unused.pdf", true);
        fixture.shell.QueuePrint(settings);
        bool landscape = false;
        EXPECT_FALSE(fixture.Run(landscape)) << c.failAt;
        // The chosen page is remembered even though printing failed.
        EXPECT_TRUE(landscape) << c.failAt;
        EXPECT_EQ(fixture.printer.steps, c.steps) << c.failAt;
        const auto boxes = fixture.shell.Boxes();
        // Stops this test if the count is wrong, because boxes[0] is read right after.
        ASSERT_EQ(boxes.size(), 1u) << c.failAt;
        EXPECT_EQ(boxes[0].request.title, "Print Error");
        EXPECT_EQ(boxes[0].request.text,
                  "An error occurred while trying to print.\nIf you continue to have a problem, contact "
                  "help@tz4870.example");
        EXPECT_EQ(boxes[0].request.icon, ShellIcon::Error);
        EXPECT_EQ(boxes[0].request.buttons, ShellButtons::Ok);
        EXPECT_EQ(boxes[0].request.owner.window, &fixture.ownerTag);
    }
}

}  // namespace

}  // namespace tz4870
