/*
 * Renders a picture into a memory buffer, as PNG or PDF by the extension, and touches the file
 * only once drawing has succeeded. The caller supplies the size, the background and a function
 * that sees only a DeviceContext, which lets the same drawing code serve both formats. A stack of
 * plots can be drawn from within such a function.
 */
#include "tools/cli/PictureFile.h"

#include <QBuffer>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <cctype>

#include "platform/draw/QtDeviceContext.h"
#include "platform/files/WholeFile.h"
#include "plot/LinePlot.h"
#include "tools/cli/CliDriver.h"

namespace tz4870 {

namespace {

// 96 / 0.0254 is 3779.5, rounded up to a whole number.
constexpr int kDotsPerMeter96 = 3780;

// Only `text` is lowered, so `suffix` must be given in lower case. The cast to unsigned char is
// needed because std::tolower is undefined for most negative values.
bool EndsWith(std::string text, const std::string& suffix) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool DrawPng(QBuffer& buffer, int width, int height, QColor background,
             const std::function<void(DeviceContext&)>& draw) {
    QImage image(width, height, QImage::Format_RGB32);
    image.setDotsPerMeterX(kDotsPerMeter96);
    image.setDotsPerMeterY(kDotsPerMeter96);
    image.fill(background);
    {
        // The block ends the painter before the image is saved.
        QPainter painter(&image);
        QtDeviceContext dc(painter);
        draw(dc);
    }
    return image.save(&buffer, "PNG");
}

bool DrawPdf(QBuffer& buffer, int width, int height, QColor background, const char* creator,
             const std::function<void(DeviceContext&)>& draw) {
    QPdfWriter writer(&buffer);
    // At 96 dots per inch one painter unit is one pixel; 1200 x 500 pixels make a page of 900 x
    // 375 points.
    writer.setResolution(96);
    writer.setCreator(QString::fromLatin1(creator));
    // One page exactly the size of the picture at 96 pixels per inch.
    writer.setPageLayout(
        QPageLayout(QPageSize(QSizeF(width * 72.0 / 96.0, height * 72.0 / 96.0), QPageSize::Point),
                    QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(&writer)) return false;
    painter.fillRect(0, 0, width, height, background);
    {
        QtDeviceContext dc(painter);
        draw(dc);
    }
    return painter.end();
}

}  // namespace

bool IsPictureName(const std::string& path) {
    return EndsWith(path, ".png") || EndsWith(path, ".pdf");
}

std::string WritePicture(const std::string& path, int width, int height, QColor background,
                         const char* creator, const std::function<void(DeviceContext&)>& draw) {
    EnsureGuiApplication();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // Any name that does not end in .pdf gives a PNG, so callers check it with IsPictureName
    // first.
    const bool drawn = EndsWith(path, ".pdf") ? DrawPdf(buffer, width, height, background, creator, draw)
                                              : DrawPng(buffer, width, height, background, draw);
    if (!drawn) return "the picture could not be drawn";
    return WriteWholeFile(
        path, std::string_view(buffer.data().constData(), static_cast<std::size_t>(buffer.data().size())));
}

void DrawStacked(DeviceContext& dc, const std::vector<LinePlot*>& plots, int width, int panelHeight) {
    for (std::size_t i = 0; i < plots.size(); ++i) {
        // With panels 300 high the third starts at y 600 and is clipped to 600 to 900, while its
        // fill and drawing count from 0.
        const DcPoint origin{0, static_cast<int>(i) * panelHeight};
        dc.SetViewportOrigin(origin);
        dc.SelectClipRect(DcRect{0, origin.y, width, origin.y + panelHeight});
        dc.FillSolidRect(DcRect{0, 0, width, panelHeight}, plots[i]->backColor.value);
        plots[i]->Draw(dc, width, panelHeight, false);
    }
}

}  // namespace tz4870
