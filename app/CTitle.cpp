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

// The status box starts at x 205; the name keeps a few pixels clear of it.
constexpr int kNameRoom = 200;
constexpr int kStatusLeft = 210;
constexpr int kStatusPoints = 14;
constexpr int kSmallestStatusPoints = 10;

}  // namespace

CTitle::CTitle(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("title"));
    setProperty("controlId", kControlId);
}

void CTitle::SetNameText(const std::wstring& text) {
    nameText = text;
    update();
}

void CTitle::SetStatusText(const std::wstring& text, const std::wstring& detail, const std::wstring& source) {
    statusText = text;
    detailText = detail;
    sourceText = source;
    update();
}

QFont CTitle::StatusFont(int dpiY, int points) {
    QFont font = TitleFont();
    font.setPixelSize(std::max(1, static_cast<int>(points * dpiY / 72.0 + 0.5)));
    return font;
}

CTitle::ShownLine CTitle::ShownStatus(int dpiY) const {
    const QString whole = QString::fromStdWString(statusText + detailText);
    const QString source = QString::fromStdWString(sourceText);
    const qsizetype at = source.isEmpty() ? -1 : whole.lastIndexOf(source);
    const int room = width() - 1 - kStatusLeft;
    // The 14-point line as it stands; else its file name shortened in the
    // middle to no less than a few characters either side; else the same a
    // point smaller, down to 10 points.
    for (int points = kStatusPoints; points >= kSmallestStatusPoints; --points) {
        const QFontMetrics metrics(StatusFont(dpiY, points));
        if (metrics.horizontalAdvance(whole) <= room) return {whole, points};
        if (at < 0) continue;
        const QString before = whole.left(at);
        const QString after = whole.mid(at + source.size());
        const int left = room - metrics.horizontalAdvance(before + after);
        if (left < metrics.horizontalAdvance(source.left(4) + QChar(0x2026) + source.right(4))) continue;
        return {before + metrics.elidedText(source, Qt::ElideMiddle, left) + after, points};
    }
    // Too narrow even so: an ellipsis says that more follows.
    const QFontMetrics metrics(StatusFont(dpiY, kSmallestStatusPoints));
    return {metrics.elidedText(whole, Qt::ElideRight, room), kSmallestStatusPoints};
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
    // A long part name would run into the status box: it is set smaller,
    // down to half the size, and what still does not fit is elided.
    QString name = QString::fromStdWString(nameText);
    const int wide = QFontMetrics(nameFont).horizontalAdvance(name);
    if (wide > kNameRoom) {
        const int smallest = std::max(1, nameFont.pixelSize() / 2);
        nameFont.setPixelSize(std::max(smallest, nameFont.pixelSize() * kNameRoom / wide));
        name = QFontMetrics(nameFont).elidedText(name, Qt::ElideRight, kNameRoom);
    }
    painter.setFont(nameFont);
    painter.setPen(QColor(128, 0, 0));
    painter.setClipRect(QRect(0, 0, kNameRoom, client.height()));
    painter.drawText(QPoint(0, QFontMetrics(nameFont).ascent()), name);
    painter.setClipping(false);

    const ShownLine shown = ShownStatus(dpiY);
    painter.setFont(StatusFont(dpiY, shown.points));
    painter.setPen(Qt::black);
    QRect statusRect = inner;
    statusRect.setLeft(kStatusLeft);
    painter.setClipRect(statusRect.intersected(inner));
    painter.drawText(statusRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shown.text);
    painter.setClipping(false);
}

}  // namespace tz4870
