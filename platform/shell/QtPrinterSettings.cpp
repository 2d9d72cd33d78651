/*
 * Copies a QPrinter's state into plain PrintSettings and builds a new QPrinter from them. The two
 * functions mirror each other, so a value added to one needs its counterpart in the other. Lengths
 * travel in millimetres, which keeps them independent of the printer's resolution.
 */
#include "platform/shell/QtPrinterSettings.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

namespace tz4870 {

PrintSettings PrintSettingsOf(const QPrinter& printer) {
    PrintSettings settings;
    settings.printerName = printer.printerName().toStdString();
    // For a PDF printer the file name identifies the target, so the printer name is emptied and
    // outputFile alone tells MakePrinter what to build.
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        settings.printerName.clear();
        settings.outputFile = printer.outputFileName().toStdString();
    }
    const QPageLayout layout = printer.pageLayout();
    settings.landscape = layout.orientation() == QPageLayout::Landscape;
    settings.pageSizeId = layout.pageSize().key().toStdString();
    // The size is that of the upright sheet: A4 gives 210 by 297 even when landscape is set. The
    // margins below, in contrast, belong to the page as it is turned.
    const QSizeF paper = layout.pageSize().size(QPageSize::Millimeter);
    settings.paperWidthMm = paper.width();
    settings.paperHeightMm = paper.height();
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    settings.marginLeftMm = margins.left();
    settings.marginTopMm = margins.top();
    settings.marginRightMm = margins.right();
    settings.marginBottomMm = margins.bottom();
    settings.resolution = printer.resolution();
    settings.copies = printer.copyCount();
    settings.collate = printer.collateCopies();
    settings.color = printer.colorMode() == QPrinter::Color;
    switch (printer.duplex()) {
        case QPrinter::DuplexLongSide:
            settings.duplex = PrintDuplex::LongSide;
            break;
        case QPrinter::DuplexShortSide:
            settings.duplex = PrintDuplex::ShortSide;
            break;
        // Takes in DuplexAuto as well as DuplexNone, so the printer's automatic choice comes back
        // from MakePrinter as single-sided.
        default:
            settings.duplex = PrintDuplex::None;
            break;
    }
    return settings;
}

std::unique_ptr<QPrinter> MakePrinter(const PrintSettings& settings) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // An output file takes precedence over a printer name; with neither, the QPrinter keeps the
    // printer it was constructed with. The target is settled first so that the values below are
    // applied to it.
    if (!settings.outputFile.empty()) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(QString::fromStdString(settings.outputFile));
    } else if (!settings.printerName.empty()) {
        printer->setPrinterName(QString::fromStdString(settings.printerName));
    }
    if (settings.resolution > 0) printer->setResolution(settings.resolution);
    // Unless both measures are positive, the printer's own paper size stays.
    if (settings.paperWidthMm > 0 && settings.paperHeightMm > 0) {
        printer->setPageSize(QPageSize(QSizeF(settings.paperWidthMm, settings.paperHeightMm),
                                       QPageSize::Millimeter, QString::fromStdString(settings.pageSizeId)));
    }
    // Margins are read in the page's orientation, so they go back after it.
    printer->setPageOrientation(settings.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    // The margins were measured for the stored paper, so they are restored only together with it.
    if (settings.paperWidthMm > 0 && settings.paperHeightMm > 0) {
        printer->setPageMargins(QMarginsF(settings.marginLeftMm, settings.marginTopMm, settings.marginRightMm,
                                          settings.marginBottomMm),
                                QPageLayout::Millimeter);
    }
    // A count of 0 or less becomes one copy.
    printer->setCopyCount(settings.copies > 0 ? settings.copies : 1);
    printer->setCollateCopies(settings.collate);
    printer->setColorMode(settings.color ? QPrinter::Color : QPrinter::GrayScale);
    switch (settings.duplex) {
        case PrintDuplex::LongSide:
            printer->setDuplex(QPrinter::DuplexLongSide);
            break;
        case PrintDuplex::ShortSide:
            printer->setDuplex(QPrinter::DuplexShortSide);
            break;
        case PrintDuplex::None:
            printer->setDuplex(QPrinter::DuplexNone);
            break;
    }
    return printer;
}

}  // namespace tz4870
