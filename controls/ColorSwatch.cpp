/*
 * A button that takes no keyboard focus and whose whole face is one brush; SetBrush schedules the
 * repaint that shows it.
 */
#include "controls/ColorSwatch.h"

#include <QPainter>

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
