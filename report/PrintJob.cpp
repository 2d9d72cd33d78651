/*
 * Prints a one-page report: asks for the printer, makes a document for it, has the page drawn and
 * shows a message if that failed. Run hands RunWith a writer that calls `gather` only once a
 * document exists, so a cancelled dialog costs no gathering. RunWith owns the document and ends
 * it; a writer must leave EndDoc alone.
 */
#include "report/PrintJob.h"

#include <utility>

#include "report/PrintTexts.h"
#include "report/QtPrintDocument.h"

namespace tz4870 {

PrintJob::PrintJob(Shell& shell, ShellOwner owner, std::string supportAddress, DocumentFactory makeDocument)
    : shell(shell),
      owner(owner),
      supportAddress(std::move(supportAddress)),
      makeDocument(std::move(makeDocument)) {}

PrintJob PrintJob::ForPrinters(Shell& shell, ShellOwner owner, std::string supportAddress) {
    return PrintJob(shell, owner, std::move(supportAddress), &QtPrintDocument::ForPrinter);
}

std::string PrintJob::ErrorText(const std::string& supportAddress) {
    return "An error occurred while trying to print.\nIf you continue to have a problem, contact " +
           supportAddress;
}

bool PrintJob::Run(bool& printLandscape, const std::function<PrintReportInput()>& gather) {
    return RunWith(printLandscape, [&gather](PrintDocument& document, const PageMetrics& page) {
        return PrintPage(document, page, gather());
    });
}

bool PrintJob::RunWith(bool& printLandscape, const PageWriter& print) {
    PrintRequest request;
    request.owner = owner;
    request.landscape = printLandscape;
    request.fromPage = 1;
    request.toPage = 1;
    request.allowSelection = false;
    // On a machine without a printer, printing to a PDF file is the only way
    // to get the page, so the dialog keeps that choice.
    request.allowPrintToFile = true;
    const std::optional<PrintSettings> settings = shell.PrintDialog(request);
    // Cancelling is not an error: no message is shown and `printLandscape` keeps its value.
    if (!settings) return false;

    bool done = false;
    if (std::unique_ptr<PrintDocument> document = makeDocument(*settings)) {
        const PageMetrics page = document->Page();
        // The page itself decides the orientation handed back to the caller; the dialog's choice
        // is used only when no document could be made.
        printLandscape = IsLandscape(page);
        done = print(*document, page);
        // Called whatever the writer returned, as this is what releases the printer.
        document->EndDoc();
    } else {
        printLandscape = settings->landscape;
    }
    if (!done) {
        shell.ShowMessageBox(MessageBoxRequest{owner, "Print Error", ErrorText(supportAddress),
                                               ShellButtons::Ok, ShellIcon::Error});
    }
    return done;
}

bool PrintJob::PrintPage(PrintDocument& document, const PageMetrics& page, const PrintReportInput& input) {
    // Each step needs the one before it, so the first failure returns at once.
    if (!document.StartDoc(PrintDocumentName(input.partName, TodayPrintDate()))) return false;
    if (!document.StartPage()) return false;
    DrawPrintReport(document.Surface(), page, input);
    return document.EndPage();
}

}  // namespace tz4870
