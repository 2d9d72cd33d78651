/*
 * Stacks several plots into one RGB image and saves it as PNG through QSaveFile, so that a failure
 * leaves no partial file under the requested name.
 */
#include "tools/cli/PanelImage.h"

#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QString>
#include <cctype>

#include "platform/draw/QtDeviceContext.h"
#include "plot/LinePlot.h"
#include "tools/cli/CliDriver.h"

namespace tz4870 {

namespace {

// 96 dots per inch over 0.0254 metres is 3779.5, rounded because QImage takes whole dots per
// metre.
constexpr int kDotsPerMeter96 = 3780;

}  // namespace

bool IsPngName(const std::string& name) {
    // At least one character has to precede the extension: "a.png" passes, ".png" does not.
    if (name.size() < 5) return false;
    std::string end = name.substr(name.size() - 4);
    for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return end == ".png";
}

bool SavePanelsPng(const std::string& path, const std::vector<LinePlot*>& plots, int width, int panelHeight) {
    EnsureGuiApplication();
    QImage image(width, panelHeight * static_cast<int>(plots.size()), QImage::Format_RGB32);
    image.setDotsPerMeterX(kDotsPerMeter96);
    image.setDotsPerMeterY(kDotsPerMeter96);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is encoded.
        QPainter painter(&image);
        QtDeviceContext dc(painter);
        for (std::size_t i = 0; i < plots.size(); ++i) {
            const DcPoint origin{0, static_cast<int>(i) * panelHeight};
            dc.SetViewportOrigin(origin);
            // The clip is given in image pixels, the fill relative to the origin: with panels 200
            // high, the second clips rows 200 to 400 but fills from 0 to 200.
            dc.SelectClipRect(DcRect{0, origin.y, width, origin.y + panelHeight});
            dc.FillSolidRect(DcRect{0, 0, width, panelHeight}, plots[i]->backColor.value);
            plots[i]->Draw(dc, width, panelHeight, false);
        }
    }
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (!image.save(&file, "PNG")) {
        file.cancelWriting();
        return false;
    }
    // Only here does the finished file take the requested name.
    return file.commit();
}

}  // namespace tz4870
