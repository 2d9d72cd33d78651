#pragma once

#include <QImage>
#include <QPoint>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>

#include "plot/Color.h"

class QCursor;

namespace tz4870 {

class Plot;

// Shows one plot, which the main window owns. The picture is kept off screen
// and redrawn only when the plot is dirty or the panel changes size, so that
// the main window's frequent refresh costs one copy; a redraw draws the axes
// only when they changed and otherwise the data over a kept picture of them.
// Mouse gestures zoom and pan the plot's view in the mode the main window sets.
class PlotPanel : public QWidget {
    Q_OBJECT

  public:
    // Cursor resources, by role.
    static constexpr int kBlackCrosshair = 136;
    static constexpr int kWhiteCrosshair = 137;
    static constexpr int kClosedHand = 167;
    static constexpr int kOpenHand = 168;
    // One notch of the wheel zooms in or out by this factor.
    static constexpr double kWheelZoom = 1.25;
    static constexpr int kWhiteZoomIn = 171;
    static constexpr int kBlackZoomIn = 172;
    static constexpr int kWhiteZoomOut = 173;
    static constexpr int kBlackZoomOut = 174;

    // Throws RuntimeException for a null plot.
    explicit PlotPanel(Plot* plot, QWidget* parent = nullptr);

    // The plot's four colours; the panel keeps the background to fill its
    // picture and to choose black or white cursors.
    void SetColors(const Color& back, const Color& axes, const Color& plot, const Color& print);
    // At most one of the three is true.
    void SetMouseMode(bool zoomIn, bool zoomOut, bool pan);

    // What the pointer is over, in words: given the data coordinates under
    // it, the text shown in the panel's top-right corner.
    using Readout = std::function<std::string(double x, double y)>;
    void SetReadout(Readout readout) { readoutOf = std::move(readout); }
    const std::string& ReadoutText() const { return readout; }
    // The picture as it stands, for the clipboard and for a file.
    QImage Picture() const { return backBuffer; }

    bool LightBackground() const { return lightBackground; }
    // The cursor resource shown for the present mode, drag and background.
    int CursorId() const;
    // The cursor of a resource with its hot spot; a crosshair of the system
    // if the image is missing.
    static QCursor LoadCursor(int id);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    void FillAndDraw();
    void DrawRubberBand(QPainter& painter, bool dotted) const;
    void ShowCursor();
    void ShowReadout(const QPoint& position);
    void DrawReadout(QPainter& painter) const;

    Plot* plot;
    std::int32_t clientWidth = 0;
    std::int32_t clientHeight = 0;
    QImage backBuffer;
    // Background, axes, ticks and labels, as the plot last drew them.
    QImage axesPicture;
    bool lightBackground = false;
    Color backColor{0, 0, 0};
    bool zoomInMode = false;
    bool zoomOutMode = false;
    bool panMode = false;
    bool dragging = false;
    QPoint dragStart;
    QPoint dragCurrent;
    Readout readoutOf;
    std::string readout;
};

}  // namespace tz4870
