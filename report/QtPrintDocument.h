#pragma once

#include <QPainter>
#include <memory>

#include "report/PrintDocument.h"
#include "platform/shell/Shell.h"

class QPagedPaintDevice;

namespace tz4870 {

class QtDeviceContext;

// One page on a QPrinter or a QPdfWriter. The document starts when the
// painter begins on the device and the page with it; ending the page ends the
// painter, which is when the printer or the PDF file reports a failure.
class QtPrintDocument : public PrintDocument {
  public:
    explicit QtPrintDocument(std::unique_ptr<QPagedPaintDevice> device);
    ~QtPrintDocument() override;

    // The printer the print dialog confirmed; null when it is not usable.
    static std::unique_ptr<PrintDocument> ForPrinter(const PrintSettings& settings);

    PageMetrics Page() const override;
    bool StartDoc(const std::wstring& name) override;
    bool StartPage() override;
    DeviceContext& Surface() override;
    bool EndPage() override;
    void EndDoc() override;

  private:
    std::unique_ptr<QPagedPaintDevice> device;
    QPainter painter;
    std::unique_ptr<QtDeviceContext> surface;
};

}  // namespace tz4870
