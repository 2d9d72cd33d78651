#pragma once

#include <filesystem>
#include <string>

#include "report/PrintReport.h"

namespace tz4870 {

// The printed page written to a file instead of a printer: a one-page PDF
// (Letter, 300 device pixels per inch) or a PNG image of the same page. Needs
// a QGuiApplication for the fonts.
class ReportFile {
  public:
    enum class Format { Pdf, Png };

    // By the file name's extension (.pdf or .png, any case); nothing else.
    static std::optional<Format> FormatOf(const std::filesystem::path& path);

    // Returns an empty string on success, else why the page was not written.
    static std::string Write(const std::filesystem::path& path, Format format, bool landscape,
                             const PrintReportInput& input);

    static constexpr int kDotsPerInch = 300;
};

}  // namespace tz4870
