/*
 * Fills the whole widget with one brush; a new brush is copied and shows at the next repaint.
 */
#include "ui/ColorSwatch.h"

#include <QPainter>

namespace tz4870 {

ColorSwatch::ColorSwatch(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::NoFocus);
}

void ColorSwatch::SetBrush(const QBrush& newBrush) {
    brush = newBrush;
    update();
}

void ColorSwatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), brush);
}

}  // namespace tz4870
