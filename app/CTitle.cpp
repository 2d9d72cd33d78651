#include "app/CTitle.h"

#include <QFont>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

namespace tz4870 {

namespace {

// The face the product is drawn in; where it is missing the font system's
// sans-serif stands in.
QFont TitleFont() {
    QFont font(QStringLiteral("Lucida Sans Unicode"));
    font.setStyleHint(QFont::SansSerif);
    return font;
}

}  // namespace

CTitle::CTitle(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("title"));
    setProperty("controlId", kControlId);
}

void CTitle::SetNameText(const std::wstring& text) {
    nameText = text;
    update();
}

void CTitle::SetStatusText(const std::wstring& text, const std::wstring& detail) {
    statusText = text;
    detailText = detail;
    update();
}

void CTitle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DrawItem(painter, logicalDpiY());
}

void CTitle::DrawItem(QPainter& painter, int dpiY) const {
    const QRect client(0, 0, width(), height());

    // The box holds the status line; it is drawn with the default pen and
    // brush of a fresh context: black outline, white fill, right and bottom
    // edges exclusive.
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::white);
    // A one-pixel outline of QRect(x, y, w, h) covers x..x+w and y..y+h.
    if (client.width() > 206) painter.drawRect(QRect(205, 0, client.width() - 1 - 205, 24));

    const QRect inner = client.adjusted(1, 1, -1, -1);

    // A font "height" of n pixels is the whole cell, internal leading
    // included; Qt sizes by the em, so the cell is measured and scaled down.
    const double factor = dpiY / 72.0;
    const int cellHeight = static_cast<int>(factor * 26);
    QFont nameFont = TitleFont();
    nameFont.setWeight(QFont::Bold);
    nameFont.setPixelSize(std::max(1, cellHeight));
    const int measured = QFontMetrics(nameFont).height();
    if (measured > cellHeight && cellHeight > 0)
        nameFont.setPixelSize(std::max(1, cellHeight * cellHeight / measured));
    painter.setFont(nameFont);
    painter.setPen(QColor(128, 0, 0));
    painter.drawText(QPoint(0, QFontMetrics(nameFont).ascent()), QString::fromStdWString(nameText));

    QFont statusFont = TitleFont();
    statusFont.setPixelSize(std::max(1, static_cast<int>(14 * dpiY / 72.0 + 0.5)));
    painter.setFont(statusFont);
    painter.setPen(Qt::black);
    QRect statusRect = inner;
    statusRect.setLeft(210);
    painter.setClipRect(statusRect.intersected(inner));
    painter.drawText(statusRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     QString::fromStdWString(statusText + detailText));
    painter.setClipping(false);
}

}  // namespace tz4870
