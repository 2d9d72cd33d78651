/*
 * Carries one printed page from a Qt paged device through a painter to the drawing surface. The
 * calls run StartDoc, StartPage, Surface, EndPage, then EndDoc. The painter's active state tells
 * whether a page is open, and the surface exists just between a successful StartDoc and EndPage or
 * EndDoc.
 */
#include "report/QtPrintDocument.h"

#include <QPdfWriter>
#include <QPrinter>
#include <stdexcept>

#include "platform/draw/QtDeviceContext.h"
#include "platform/shell/QtPrinterSettings.h"

namespace tz4870 {

QtPrintDocument::QtPrintDocument(std::unique_ptr<QPagedPaintDevice> pagedDevice)
    : device(std::move(pagedDevice)) {}

QtPrintDocument::~QtPrintDocument() {
    // Closes a page left open by an early return. The painter must end while the device still
    // exists; EndDoc does nothing more if it was already called.
    EndDoc();
}

std::unique_ptr<PrintDocument> QtPrintDocument::ForPrinter(const PrintSettings& settings) {
    std::unique_ptr<QPrinter> printer = MakePrinter(settings);
    if (!printer || !printer->isValid()) return nullptr;
    return std::make_unique<QtPrintDocument>(std::move(printer));
}

PageMetrics QtPrintDocument::Page() const {
    return PageMetrics{device->width(), device->height(), device->logicalDpiX(), device->logicalDpiY()};
}

bool QtPrintDocument::StartDoc(const std::wstring& name) {
    const QString title = QString::fromStdWString(name);
    // The two device types name their document through different setters, hence the casts; the
    // name is set before the painter begins.
    if (auto* printer = dynamic_cast<QPrinter*>(device.get())) printer->setDocName(title);
    if (auto* writer = dynamic_cast<QPdfWriter*>(device.get())) writer->setTitle(title);
    if (!painter.begin(device.get())) return false;
    surface = std::make_unique<QtDeviceContext>(painter);
    return true;
}

bool QtPrintDocument::StartPage() {
    return painter.isActive();
}

DeviceContext& QtPrintDocument::Surface() {
    if (!surface) throw std::logic_error("QtPrintDocument: no page started");
    return *surface;
}

bool QtPrintDocument::EndPage() {
    // The surface draws through the painter, so it goes before the painter ends.
    surface.reset();
    if (!painter.isActive()) return false;
    const bool ended = painter.end();
    // A printer can be in its error state even if the painter ended normally, so both are checked.
    if (auto* printer = dynamic_cast<QPrinter*>(device.get()))
        return ended && printer->printerState() != QPrinter::Error;
    return ended;
}

void QtPrintDocument::EndDoc() {
    surface.reset();
    if (painter.isActive()) painter.end();
}

}  // namespace tz4870
