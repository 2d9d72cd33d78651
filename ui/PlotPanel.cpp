#include "ui/PlotPanel.h"

#include <QCursor>
#include <QFontMetrics>
#include <QHash>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <array>
#include <cmath>

#include "acquisition/Exceptions.h"
#include "platform/draw/QtDeviceContext.h"
#include "plot/Plot.h"
#include "ui/ProgramResources.h"

namespace tz4870 {

namespace {

struct PlotPoint {
    std::int32_t u;
    std::int32_t v;
};

// Plot-area coordinates of a panel point: from the area's left edge, and up
// from its bottom edge.
PlotPoint ToPlotArea(const View& view, QPoint point) {
    return {point.x() - view.pixelLeft, view.pixelHeight - point.y()};
}

// The view never shows anything beyond the data range of the unzoomed plot.
void LimitView(View& view) {
    view.zoomX = std::max(view.zoomX, 1.0);
    view.zoomY = std::max(view.zoomY, 1.0);
    const double limX = 0.5 * (view.pixelWidth - view.pixelWidth / view.zoomX);
    const double limY = 0.5 * (view.pixelHeight - view.pixelHeight / view.zoomY);
    view.panX = std::clamp(view.panX, -limX, limX);
    view.panY = std::clamp(view.panY, -limY, limY);
}

// The point (or the rectangle's centre) becomes the centre of the view; the
// integer halvings and the zoom before the gesture are part of the rule.
void CentreOn(View& view, std::int32_t u, std::int32_t v) {
    view.panX += (u - view.pixelWidth / 2) / view.zoomX;
    view.panY += (v - view.pixelHeight / 2) / view.zoomY;
}

void ZoomToRect(View& view, QPoint start, QPoint end) {
    const PlotPoint a = ToPlotArea(view, start);
    const PlotPoint b = ToPlotArea(view, end);
    CentreOn(view, (a.u + b.u) / 2, (a.v + b.v) / 2);
    const std::int32_t width = std::abs(b.u - a.u);
    const std::int32_t height = std::abs(b.v - a.v);
    if (width < 2 && height < 2) {
        view.zoomX += 0.25;
        view.zoomY += 0.25;
    } else {
        // Each direction separately, so that the rectangle fills the area.
        view.zoomX *= static_cast<double>(view.pixelWidth) / std::max(2, width);
        view.zoomY *= static_cast<double>(view.pixelHeight) / std::max(2, height);
    }
    LimitView(view);
}

void ZoomOutAt(View& view, QPoint point) {
    const PlotPoint p = ToPlotArea(view, point);
    CentreOn(view, p.u, p.v);
    view.zoomX -= 0.25;
    view.zoomY -= 0.25;
    LimitView(view);
}

// The wheel zooms about the pointer: the data point under it stays there.
void ZoomAbout(View& view, QPoint point, double factor) {
    const PlotPoint p = ToPlotArea(view, point);
    const double du = p.u - view.pixelWidth / 2.0;
    const double dv = p.v - view.pixelHeight / 2.0;
    const double zoomX = std::max(1.0, view.zoomX * factor);
    const double zoomY = std::max(1.0, view.zoomY * factor);
    view.panX += du / view.zoomX - du / zoomX;
    view.panY += dv / view.zoomY - dv / zoomY;
    view.zoomX = zoomX;
    view.zoomY = zoomY;
    LimitView(view);
}

// The data move with the pointer.
void PanBy(View& view, QPoint from, QPoint to) {
    view.panX -= (to.x() - from.x()) / view.zoomX;
    view.panY += (to.y() - from.y()) / view.zoomY;
    LimitView(view);
}

// Mouse positions are whole pixels; a fraction from a scaled screen is cut.
QPoint Truncated(const QPointF& position) {
    return QPoint(static_cast<int>(position.x()), static_cast<int>(position.y()));
}

}  // namespace

PlotPanel::PlotPanel(Plot* shownPlot, QWidget* parent) : QWidget(parent), plot(shownPlot) {
    if (plot == nullptr) throw RuntimeException("Must provide non-null plot", "PlotPanel", 22);
    // The paint covers the whole area from the picture; erasing first would
    // only flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    // The readout follows the pointer without a button held.
    setMouseTracking(true);
    ShowCursor();
}

QCursor PlotPanel::LoadCursor(int id) {
    static QHash<int, QCursor> loaded;
    if (const auto found = loaded.constFind(id); found != loaded.constEnd()) return *found;
    EnsureProgramResources();
    QPoint hotSpot(15, 16);
    if (id == kClosedHand || id == kOpenHand) hotSpot = QPoint(15, 17);
    if (id >= kWhiteZoomIn && id <= kBlackZoomOut) hotSpot = QPoint(11, 12);
    const QPixmap image(QStringLiteral(":/cursors/%1.xpm").arg(id));
    const QCursor cursor =
        image.isNull() ? QCursor(Qt::CrossCursor) : QCursor(image, hotSpot.x(), hotSpot.y());
    loaded.insert(id, cursor);
    return cursor;
}

int PlotPanel::CursorId() const {
    if (panMode) return dragging ? kClosedHand : kOpenHand;
    if (zoomInMode) return lightBackground ? kBlackZoomIn : kWhiteZoomIn;
    if (zoomOutMode) return lightBackground ? kBlackZoomOut : kWhiteZoomOut;
    return lightBackground ? kBlackCrosshair : kWhiteCrosshair;
}

void PlotPanel::ShowCursor() {
    setCursor(LoadCursor(CursorId()));
}

void PlotPanel::SetColors(const Color& back, const Color& axes, const Color& plotData, const Color& print) {
    backColor = back;
    plot->backColor = back;
    plot->axesColor = axes;
    plot->plotColor = plotData;
    plot->printColor = print;
    plot->dirty = true;
    const int sum = RedOf(back.value) + GreenOf(back.value) + BlueOf(back.value);
    lightBackground = sum / 765.0 > 0.5;
    ShowCursor();
    update();
}

void PlotPanel::SetMouseMode(bool zoomIn, bool zoomOut, bool pan) {
    zoomInMode = zoomIn;
    zoomOutMode = zoomOut;
    panMode = pan;
    ShowCursor();
}

void PlotPanel::FillAndDraw() {
    QPainter painter(&backBuffer);
    QtDeviceContext dc(painter);
    // Axes, ticks and labels cost more than the trace and change far less
    // often: they are kept as a picture and redrawn only when they differ.
    const bool axesChanged = plot->PrepareTick(dc, clientWidth, clientHeight);
    if (axesChanged || axesPicture.size() != backBuffer.size()) {
        if (axesPicture.size() != backBuffer.size()) {
            axesPicture = QImage(clientWidth, clientHeight, QImage::Format_RGB32);
        }
        QPainter axesPainter(&axesPicture);
        QtDeviceContext axes(axesPainter);
        // The fill also makes the background the text background, so that
        // the plot's label cells blend in.
        axes.FillSolidRect(DcRect{0, 0, clientWidth, clientHeight}, backColor.value);
        plot->DrawAxesPicture(axes);
    }
    painter.drawImage(0, 0, axesPicture);
    dc.SetBkColor(backColor.value);
    plot->DrawDataOver(dc);
}

void PlotPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    clientWidth = width();
    clientHeight = height();
    backBuffer = QImage();
    axesPicture = QImage();
    if (clientWidth > 0 && clientHeight > 0) {
        backBuffer = QImage(clientWidth, clientHeight, QImage::Format_RGB32);
        // A paint that follows redraws again only if the plot is dirty.
        FillAndDraw();
    }
}

void PlotPanel::DrawRubberBand(QPainter& painter, bool dotted) const {
    QtDeviceContext dc(painter);
    const ColorRef color = lightBackground ? MakeColorRef(0, 0, 0) : MakeColorRef(255, 255, 255);
    dc.SelectPen(DcPen{dotted ? DcPenStyle::Dot : DcPenStyle::Dash, color});
    const std::array<DcPoint, 5> band{
        DcPoint{dragStart.x(), dragStart.y()}, DcPoint{dragStart.x(), dragCurrent.y()},
        DcPoint{dragCurrent.x(), dragCurrent.y()}, DcPoint{dragCurrent.x(), dragStart.y()},
        DcPoint{dragStart.x(), dragStart.y()}};
    dc.Polyline(band);
}

void PlotPanel::paintEvent(QPaintEvent*) {
    if (backBuffer.isNull()) return;
    const bool band = zoomInMode && dragging;
    if (plot->dirty) {
        plot->dirty = false;
        FillAndDraw();
        // While data arrive the band goes into every new picture.
        if (band) {
            QPainter bufferPainter(&backBuffer);
            DrawRubberBand(bufferPainter, true);
        }
        QPainter painter(this);
        painter.drawImage(0, 0, backBuffer);
        DrawReadout(painter);
    } else {
        QPainter painter(this);
        painter.drawImage(0, 0, backBuffer);
        if (band) DrawRubberBand(painter, false);
        DrawReadout(painter);
    }
}

void PlotPanel::ShowReadout(const QPoint& position) {
    std::string text;
    if (readoutOf) {
        if (const auto value = plot->ValueAt(position.x(), position.y())) text = readoutOf(value->first, value->second);
    }
    if (text == readout) return;
    readout = std::move(text);
    update();
}

// Over the window, never into the picture: the picture is what Copy and
// Export take, and it must not carry where the pointer happened to be.
void PlotPanel::DrawReadout(QPainter& painter) const {
    if (readout.empty()) return;
    const QString text = QString::fromStdString(readout);
    const QFontMetrics metrics(painter.font());
    const QRect box = metrics.boundingRect(text).adjusted(-4, -2, 4, 2);
    const QRect placed(width() - box.width() - 2, 2, box.width(), box.height());
    painter.fillRect(placed, lightBackground ? QColor(255, 255, 255) : QColor(0, 0, 0));
    painter.setPen(lightBackground ? QColor(0, 0, 0) : QColor(255, 255, 255));
    painter.drawText(placed, Qt::AlignCenter, text);
}

void PlotPanel::leaveEvent(QEvent* event) {
    if (!readout.empty()) {
        readout.clear();
        update();
    }
    QWidget::leaveEvent(event);
}

void PlotPanel::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
    // The first click has done its gesture already; the double click goes
    // back to the whole plot.
    if (zoomInMode || zoomOutMode || panMode) plot->ResetView();
    update();
}

void PlotPanel::wheelEvent(QWheelEvent* event) {
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0) return QWidget::wheelEvent(event);
    ZoomAbout(plot->view, event->position().toPoint(), std::pow(kWheelZoom, steps));
    plot->dirty = true;
    update();
    event->accept();
}

void PlotPanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    if (!zoomInMode && !zoomOutMode && !panMode) return;
    // The press grabs the mouse until the release, so a drag that leaves the
    // panel still ends here.
    dragStart = dragCurrent = Truncated(event->position());
    dragging = true;
    ShowCursor();
}

void PlotPanel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    if (dragging) {
        dragging = false;
        const QPoint end = Truncated(event->position());
        if (zoomInMode) {
            ZoomToRect(plot->view, dragStart, end);
        } else if (zoomOutMode) {
            ZoomOutAt(plot->view, end);
        } else if (panMode) {
            PanBy(plot->view, dragStart, end);
        }
        plot->dirty = true;
        ShowCursor();
    }
    update();
}

void PlotPanel::mouseMoveEvent(QMouseEvent* event) {
    ShowReadout(Truncated(event->position()));
    if (dragging) {
        const QPoint position = Truncated(event->position());
        if (panMode) {
            // The picture follows the mouse while the button is held.
            PanBy(plot->view, dragStart, position);
            plot->dirty = true;
            dragStart = position;
        } else {
            dragCurrent = position;
        }
        update();
    }
    QWidget::mouseMoveEvent(event);
}

}  // namespace tz4870
