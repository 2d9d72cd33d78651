#pragma once

#include <memory>

#include "platform/shell/Shell.h"

class QPrinter;

namespace tz4870 {

// The bridge between the print dialog's plain answer and a QPrinter: what the
// dialog read from the printer the user confirmed, and a printer set up again
// from it (a PDF-file printer when the settings name an output file).
PrintSettings PrintSettingsOf(const QPrinter& printer);
std::unique_ptr<QPrinter> MakePrinter(const PrintSettings& settings);

}  // namespace tz4870
