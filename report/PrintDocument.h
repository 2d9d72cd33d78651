#pragma once

#include <string>

#include "report/PrintLayout.h"

namespace tz4870 {

class DeviceContext;

// Document and page control of one print on the printer the user confirmed.
// The page metrics are known before the document starts; the surface exists
// between a successful StartDoc and EndDoc. EndDoc is called in every case
// once the printer was set up, and releases it.
class PrintDocument {
  public:
    virtual ~PrintDocument() = default;

    virtual PageMetrics Page() const = 0;
    virtual bool StartDoc(const std::wstring& name) = 0;
    virtual bool StartPage() = 0;
    virtual DeviceContext& Surface() = 0;
    virtual bool EndPage() = 0;
    virtual void EndDoc() = 0;
};

}  // namespace tz4870
