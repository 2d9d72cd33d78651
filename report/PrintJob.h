#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/shell/Shell.h"
#include "report/PrintDocument.h"
#include "report/PrintReport.h"

namespace tz4870 {

// File > Print...: the print dialog, then one page on the chosen printer.
class PrintJob {
  public:
    // Sets up the confirmed printer; null when it cannot be set up at all.
    using DocumentFactory = std::function<std::unique_ptr<PrintDocument>(const PrintSettings&)>;

    // supportAddress ends the text of the "Print Error" box.
    PrintJob(Shell& shell, ShellOwner owner, std::string supportAddress, DocumentFactory makeDocument);
    // The printers the system offers, a PDF file among them.
    static PrintJob ForPrinters(Shell& shell, ShellOwner owner, std::string supportAddress);

    // Runs the whole command. printLandscape presets the dialog and is set
    // from the page the user confirmed, even when printing then fails.
    // gather is called once the dialog is confirmed, so that the page shows
    // the samples of that moment and not of when the dialog opened. Returns
    // true when the page was printed; cancelling the dialog prints nothing
    // and shows nothing.
    bool Run(bool& printLandscape, const std::function<PrintReportInput()>& gather);
    // The same command for another page: `print` starts the document, draws
    // on the page and ends it (the caller's share of PrintPage), and returns
    // false when a step fails.
    using PageWriter = std::function<bool(PrintDocument& document, const PageMetrics& page)>;
    bool RunWith(bool& printLandscape, const PageWriter& print);

    static std::string ErrorText(const std::string& supportAddress);

    // Document, page and drawing on a printer already set up; false when a
    // step fails. The caller ends the document in every case.
    static bool PrintPage(PrintDocument& document, const PageMetrics& page, const PrintReportInput& input);

  private:
    Shell& shell;
    ShellOwner owner;
    std::string supportAddress;
    DocumentFactory makeDocument;
};

}  // namespace tz4870
