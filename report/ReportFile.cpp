/*
 * Renders the report page into memory as PDF or PNG, then hands the finished bytes to one file
 * write. Both formats share DrawPrintReport, the PDF reaching it through PrintJob and the PNG
 * directly. Errors come back as text, and an empty string means success. Nothing touches the
 * target path until rendering has succeeded.
 */
#include "report/ReportFile.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cctype>
#include <memory>

#include "platform/draw/QtDeviceContext.h"
#include "platform/files/WholeFile.h"
#include "report/PrintJob.h"
#include "report/PrintTexts.h"
#include "report/QtPrintDocument.h"

namespace tz4870 {

namespace {

// The page is drawn into memory and written in one checked piece, so that a
// full disk gives an error and no cut or empty file.
std::string Written(const std::filesystem::path& path, const QByteArray& bytes) {
    const std::string problem = WriteWholeFile(path, std::string_view(bytes.constData(), bytes.size()));
    return problem.empty() ? problem : "cannot write '" + path.string() + "': " + problem;
}

std::string WritePdf(const std::filesystem::path& path, bool landscape, const PrintReportInput& input) {
    QBuffer buffer;
    // Declared outside the block below so that it outlives the PDF writer, which writes into it
    // until the document is closed.
    buffer.open(QIODevice::WriteOnly);
    {
        auto writer = std::make_unique<QPdfWriter>(&buffer);
        writer->setResolution(ReportFile::kDotsPerInch);
        writer->setCreator(QStringLiteral("tz4870"));
        // The page's own half-inch margins are part of the layout, so the
        // printable area is the whole sheet.
        writer->setPageLayout(QPageLayout(QPageSize(QPageSize::Letter),
                                          landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                          QMarginsF()));
        QtPrintDocument document(std::move(writer));
        // On failure the document's destructor ends the painter, and the target file is not
        // touched.
        if (!PrintJob::PrintPage(document, document.Page(), input)) {
            return "cannot write the PDF file '" + path.string() + "'";
        }
        // The PDF is complete in the buffer once the painter has ended and the writer is gone, so
        // the bytes are read after this block.
        document.EndDoc();
    }
    return Written(path, buffer.data());
}

std::string WritePng(const std::filesystem::path& path, bool landscape, const PrintReportInput& input) {
    // Letter is 8.5 by 11 inches. Writing 8.5 as 85 / 10 keeps this in integers: 85 * 300 / 10 =
    // 2550, and the long side is 3300.
    constexpr int kShort = 85 * ReportFile::kDotsPerInch / 10;
    constexpr int kLong = 11 * ReportFile::kDotsPerInch;
    QImage image(landscape ? kLong : kShort, landscape ? kShort : kLong, QImage::Format_RGB32);
    // 300 / 0.0254 is 11811.02, and adding 0.5 before the cast rounds it to 11811. The image needs
    // its resolution before the painter opens, since the layout and the fonts are sized by dots
    // per inch.
    const int dotsPerMeter = static_cast<int>(ReportFile::kDotsPerInch / 0.0254 + 0.5);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    // A new QImage has undefined contents, so the paper has to be painted white first.
    image.fill(Qt::white);
    {
        // The block ends the painter before the image is encoded.
        QPainter painter(&image);
        QtDeviceContext dc(painter);
        const PageMetrics page{image.width(), image.height(), dc.PixelsPerInchX(), dc.PixelsPerInchY()};
        DrawPrintReport(dc, page, input);
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image)) {
        return "cannot write the image '" + path.string() + "': " + writer.errorString().toStdString();
    }
    return Written(path, buffer.data());
}

}  // namespace

std::optional<ReportFile::Format> ReportFile::FormatOf(const std::filesystem::path& path) {
    // The extension includes its dot, so "page.PDF" becomes ".pdf". A file named just ".pdf" has
    // no extension by the standard's rules and gives no format.
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".pdf") return Format::Pdf;
    if (extension == ".png") return Format::Png;
    return std::nullopt;
}

std::string ReportFile::Write(const std::filesystem::path& path, Format format, bool landscape,
                              const PrintReportInput& input) {
    return format == Format::Pdf ? WritePdf(path, landscape, input) : WritePng(path, landscape, input);
}

}  // namespace tz4870
