/*
 * Keeps a finished picture of an analysis and copies it to the screen, so that an ordinary repaint
 * costs no drawing. Render calls the subclass's DrawPicture on a white image; Redraw stores that
 * image for paintEvent, and ExportPng asks for a new one of its own. A subclass that changes what
 * it shows must call Redraw, or the old picture stays up until the next resize. The Print button
 * only emits a signal, while the export runs here from the file dialog to the error box.
 */
#include "ui/AnalysisPanel.h"

#include <QBuffer>
#include <QDateTime>
#include <QFont>
#include <QPainter>
#include <QPushButton>
#include <algorithm>
#include <utility>

#include "platform/draw/QtDeviceContext.h"
#include "platform/files/WholeFile.h"
#include "platform/shell/Shell.h"
#include "plot/Plot.h"

namespace tz4870 {

namespace {

// The line above an exported picture that says what it shows.
constexpr int kHeadingHeight = 22;
// 96 dots per inch, as the screen and tz4870-cli analyze --plot draw, so
// that the fonts keep their size in the exported picture.
constexpr int kDotsPerMeter96 = 3780;

}  // namespace

AnalysisPanel::AnalysisPanel(Shell& shell, const char* name, std::string pictureName, int choiceRows,
                             QWidget* parent)
    : QWidget(parent), shell(shell), pictureName(std::move(pictureName)), choiceRows(choiceRows) {
    const QString prefix = QString::fromUtf8(name);
    setObjectName(prefix + QStringLiteral("AnalysisPanel"));
    // Qt then does not clear the background before a paint, so paintEvent has to cover the panel
    // itself: it fills the button and choice rows, and the picture covers the rest.
    setAttribute(Qt::WA_OpaquePaintEvent);
    printButton = new QPushButton(QStringLiteral("Print..."), this);
    printButton->setObjectName(prefix + QStringLiteral("Print"));
    printButton->setGeometry(0, 2, 80, 22);
    // In a dialog an auto-default button can be pressed by Enter; turned off, Enter in one of the
    // panel's fields does not start a print or an export.
    printButton->setAutoDefault(false);
    pngButton = new QPushButton(QStringLiteral("Export PNG..."), this);
    pngButton->setObjectName(prefix + QStringLiteral("Png"));
    pngButton->setGeometry(85, 2, 100, 22);
    pngButton->setAutoDefault(false);
    connect(printButton, &QPushButton::clicked, this, [this] { emit printRequested(); });
    connect(pngButton, &QPushButton::clicked, this, [this] { ExportPng(); });
}

// The first offer is due at once, as no analysis has been marked yet. After one marked at 1000 ms,
// an offer at 1249 ms is refused and one at 1250 ms is taken.
bool AnalysisPanel::Due(Clock::time_point now) const {
    return !lastAnalysis || now - *lastAnalysis >= kInterval;
}

// With two choice rows the picture starts at 28 * 3 = 84 pixels. A panel lower than that gets
// height 0, never a negative one, which Redraw takes as nothing to draw.
QRect AnalysisPanel::PictureArea() const {
    const int top = ChoiceRowTop(choiceRows);
    return QRect(0, top, width(), std::max(0, height() - top));
}

// DrawPicture is pure virtual here, so neither this nor Redraw may be called from this class's
// constructor.
QImage AnalysisPanel::Render(int pictureWidth, int pictureHeight) {
    QImage image(pictureWidth, pictureHeight, QImage::Format_RGB32);
    image.setDotsPerMeterX(kDotsPerMeter96);
    image.setDotsPerMeterY(kDotsPerMeter96);
    image.fill(Qt::white);
    QPainter painter(&image);
    QtDeviceContext dc(painter);
    DrawPicture(dc, pictureWidth, pictureHeight, false);
    return image;
}

void AnalysisPanel::Redraw() {
    const QRect area = PictureArea();
    picture = area.isEmpty() ? QImage() : Render(area.width(), area.height());
    update();
}

bool AnalysisPanel::ExportPng() {
    FileDialogRequest request;
    request.owner = ShellOwner{static_cast<QWidget*>(window())};
    request.defaultExtension = "png";
    request.initialName = pictureName;
    request.filter = "PNG Images (*.png)|*.png|All Files (*.*)|*.*||";
    request.confirmOverwrite = true;
    const auto chosen = shell.SaveFileDialog(request);
    if (!chosen) return false;
    // Measured after the dialog has closed. A small or hidden panel still exports at least 400 by
    // 400, so a 300 by 500 area gives a 400 by 500 analysis and, with the heading, a file 522
    // pixels high.
    const QRect area = PictureArea();
    const QImage analysis = Render(std::max(area.width(), kPreferredWidth), std::max(area.height(), 400));
    const QString heading = QString::fromStdString(
        Heading(QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm").toStdString()));
    QImage image(analysis.width(), analysis.height() + kHeadingHeight, QImage::Format_RGB32);
    image.setDotsPerMeterX(kDotsPerMeter96);
    image.setDotsPerMeterY(kDotsPerMeter96);
    image.fill(Qt::white);
    {
        // The painter lives in a block of its own so that it has finished with the image before
        // the image is given its text and encoded.
        QPainter painter(&image);
        QFont font(QString::fromUtf8(Plot::kFontFace));
        font.setStyleHint(QFont::SansSerif);
        font.setPointSize(9);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRect(6, 0, image.width() - 12, kHeadingHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         heading);
        painter.drawImage(0, kHeadingHeight, analysis);
    }
    image.setText(QStringLiteral("Title"), heading);
    // Encoded in memory and written whole, so that a full disk leaves no cut
    // picture and a failed export keeps the file it was to replace.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // Stands as the reason if the encoding fails; otherwise the result of the write replaces it,
    // where an empty string means success.
    std::string problem = "the picture could not be encoded";
    if (image.save(&buffer, "PNG")) {
        problem = WriteWholeFile(*chosen, std::string_view(buffer.data().constData(),
                                                           static_cast<std::size_t>(buffer.data().size())));
        if (problem.empty()) return true;
    }
    shell.ShowMessageBox({request.owner, "Export PNG",
                          "The picture could not be written to " + *chosen + ": " + problem + ".",
                          ShellButtons::Ok, ShellIcon::Error});
    return false;
}

void AnalysisPanel::SetSubject(std::string part, std::string shown) {
    partName = std::move(part);
    source = std::move(shown);
}

std::string AnalysisPanel::Heading(const std::string& when) const {
    return (partName.empty() ? std::string("No device") : partName) + "   " + when + "   " + source;
}

void AnalysisPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Redraw();
}

// The picture is null until the first Redraw and while the panel has no room for one; then only
// the rows at the top are painted.
void AnalysisPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, width(), ChoiceRowTop(choiceRows)), palette().window());
    if (!picture.isNull()) painter.drawImage(PictureArea().topLeft(), picture);
}

}  // namespace tz4870
