/*
 * Turns left-button drags into a series of signed steps passed to a callback, and draws the grip
 * that invites the drag. The orientation flag selects the axis for the pointer arithmetic, the
 * cursor and the groove alike. A press records the starting coordinate, and each move measures
 * from the last one.
 */
#include "app/DockHandle.h"

#include <QMouseEvent>
#include <QPainter>
#include <utility>

namespace tz4870 {

DockHandle::DockHandle(QWidget* parent, DragSink sink) : QWidget(parent), sink(std::move(sink)) {
    setObjectName(QStringLiteral("analysisHandle"));
    SetVertical(true);
}

void DockHandle::SetVertical(bool isVertical) {
    vertical = isVertical;
    setCursor(vertical ? Qt::SplitHCursor : Qt::SplitVCursor);
}

// Global coordinates are used because the strip itself may shift as the drag resizes its
// neighbours, which would disturb local ones.
int DockHandle::Along(const QPointF& global) const {
    return static_cast<int>(vertical ? global.x() : global.y());
}

void DockHandle::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) pressedAt = Along(event->globalPosition());
}

void DockHandle::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return;
    const int now = Along(event->globalPosition());
    // The reference point advances with every move, so the sink gets increments: a press at 100
    // followed by moves to 104 and 103 reports 4, then -1.
    const int moved = now - pressedAt;
    pressedAt = now;
    if (moved != 0) sink(moved);
}

void DockHandle::paintEvent(QPaintEvent*) {
    // A groove of two lines, so that the strip reads as something to drag.
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    if (vertical) {
        // In a strip 8 wide and 200 high the lines stand at x 3 and 5, from y 85 to 115.
        painter.drawLine(width() / 2 - 1, height() / 2 - 15, width() / 2 - 1, height() / 2 + 15);
        painter.drawLine(width() / 2 + 1, height() / 2 - 15, width() / 2 + 1, height() / 2 + 15);
    } else {
        painter.drawLine(width() / 2 - 15, height() / 2 - 1, width() / 2 + 15, height() / 2 - 1);
        painter.drawLine(width() / 2 - 15, height() / 2 + 1, width() / 2 + 15, height() / 2 + 1);
    }
}

}  // namespace tz4870
