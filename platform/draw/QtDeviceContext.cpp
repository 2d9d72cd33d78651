/*
 * Turns the plots' drawing calls into QPainter calls. Select and Set calls store state that the
 * drawing calls read later, so the painter's own pen and font are set only when something is
 * painted. On an image, Polyline splits a trace into segments: DrawSegment paints upright ones at
 * once, and RasterizeSegment works out the pixels of slanted solid ones, which are painted
 * together at the end. On any other target the trace goes out as one path. The viewport origin and
 * the clip are held here as well as in the painter, because GetClipBox computes its answer from
 * them. The painter must stay active from construction until after destruction.
 */
#include "platform/draw/QtDeviceContext.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace tz4870 {

namespace {

QColor ToQColor(ColorRef color) {
    return QColor(RedOf(color), GreenOf(color), BlueOf(color));
}

// Square caps paint both end pixels of a one-pixel cosmetic line; the
// callers then stop one pixel short of the end point themselves, because
// Qt's flat caps drop the pixel at the larger coordinate whatever the
// direction of the line.
QPen MakeQPen(ColorRef color, DcPenStyle style, Qt::PenCapStyle cap) {
    Qt::PenStyle qstyle = Qt::SolidLine;
    if (style == DcPenStyle::Dot) qstyle = Qt::DotLine;
    if (style == DcPenStyle::Dash) qstyle = Qt::DashLine;
    QPen qpen(QBrush(ToQColor(color)), 1, qstyle, cap, Qt::MiterJoin);
    // A cosmetic pen ignores the painter's transform, so the line stays one device pixel wide even
    // when the transform scales.
    qpen.setCosmetic(true);
    return qpen;
}

// Integer division in C++ truncates toward zero, which would shift pixels on lines whose minor
// coordinate falls. FloorDiv(-4, 8) is -1 where plain division gives 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Pixels of the line from a to b without b, limited to the box (logical,
// right and bottom exclusive) so that a far-away end point costs nothing.
// Pixel i along the major axis lies at the minor coordinate rounded half up,
// which is what a Bresenham walk gives.
void RasterizeSegment(DcPoint a, DcPoint b, const DcRect& box, std::vector<QPoint>& out) {
    // Widened before subtracting, since the difference of two 32-bit coordinates may not fit in 32
    // bits.
    const std::int64_t dx = static_cast<std::int64_t>(b.x) - a.x;
    const std::int64_t dy = static_cast<std::int64_t>(b.y) - a.y;
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    const std::int64_t n = xMajor ? std::abs(dx) : std::abs(dy);
    // Both points are equal, and n is a divisor below.
    if (n == 0) return;
    const std::int64_t majorStart = xMajor ? a.x : a.y;
    const std::int64_t minorStart = xMajor ? a.y : a.x;
    const std::int64_t step = (xMajor ? dx : dy) > 0 ? 1 : -1;
    const std::int64_t minorDelta = xMajor ? dy : dx;
    const std::int64_t lo = xMajor ? box.left : box.top;
    const std::int64_t hi = xMajor ? box.right : box.bottom;
    const std::int64_t minorLo = xMajor ? box.top : box.left;
    const std::int64_t minorHi = xMajor ? box.bottom : box.right;
    // Solves for the steps whose major coordinate lies inside the box, instead of walking the
    // whole line. Going right from x = -50 with a box of 0..100, first is 50 and last is 149, so
    // only 100 steps run however long the line is.
    std::int64_t first = step > 0 ? lo - majorStart : majorStart - (hi - 1);
    std::int64_t last = step > 0 ? hi - 1 - majorStart : majorStart - lo;
    first = std::max<std::int64_t>(first, 0);
    // Step n would be b itself, so stopping at n - 1 leaves the end pixel out.
    last = std::min<std::int64_t>(last, n - 1);
    for (std::int64_t i = first; i <= last; ++i) {
        const std::int64_t major = majorStart + i * step;
        // Adding n before dividing by 2n is the rounding by one half. From (0,0) to (4,2), n is 4
        // and the steps 0 to 3 give y = 0, 1, 1, 2.
        const std::int64_t minor = minorStart + FloorDiv(2 * i * minorDelta + n, 2 * n);
        if (minor < minorLo || minor >= minorHi) continue;
        out.emplace_back(static_cast<int>(xMajor ? major : minor), static_cast<int>(xMajor ? minor : major));
    }
}

// The installed families are checked first because Qt would otherwise silently substitute a face
// of its own choosing. An empty name also takes the fallback.
QString FaceOrFallback(const std::string& face) {
    const QString wanted = QString::fromStdString(face);
    if (!wanted.isEmpty() && QFontDatabase::families().contains(wanted, Qt::CaseInsensitive)) return wanted;
    return QString::fromLatin1(QtDeviceContext::kFallbackFace);
}

}  // namespace

// The painter is borrowed, not owned. The save here is matched by the restore in the destructor,
// so the caller gets back its pen, font, clip and transform.
QtDeviceContext::QtDeviceContext(QPainter& activePainter, std::string pinned)
    : painter(activePainter), pinnedFace(std::move(pinned)) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // Clipping starts off to agree with the empty clip member, which GetClipBox reads as the whole
    // surface.
    painter.setClipping(false);
    // Qt then leaves the gaps of patterned pens and brushes unpainted; where a background is
    // wanted, TextOut and Rectangle fill it themselves.
    painter.setBackgroundMode(Qt::TransparentMode);
    // Taken before any viewport origin is applied, since each later transform is rebuilt from it.
    baseTransform = painter.transform();
    rasterTarget = painter.paintEngine() != nullptr && painter.paintEngine()->type() == QPaintEngine::Raster;
    painter.setPen(MakeQPen(pen.color, pen.style, Qt::SquareCap));
}

QtDeviceContext::~QtDeviceContext() {
    painter.restore();
}

std::int32_t QtDeviceContext::PixelsPerInchX() const {
    return painter.device()->logicalDpiX();
}

std::int32_t QtDeviceContext::PixelsPerInchY() const {
    return painter.device()->logicalDpiY();
}

DcSize QtDeviceContext::DeviceSize() const {
    return DcSize{painter.device()->width(), painter.device()->height()};
}

DcFont QtDeviceContext::SelectFont(const DcFont& newFont) {
    // Rotation is left out of the comparison because TextOut turns the painter, not the font, so
    // the cached QFont serves both directions.
    if (!(newFont.face == font.face && newFont.pointTenths == font.pointTenths)) qfont.reset();
    return std::exchange(font, newFont);
}

DcPen QtDeviceContext::SelectPen(const DcPen& newPen) {
    return std::exchange(pen, newPen);
}

DcBrush QtDeviceContext::SelectBrush(const DcBrush& newBrush) {
    return std::exchange(brush, newBrush);
}

ColorRef QtDeviceContext::SetTextColor(ColorRef color) {
    return std::exchange(textColor, color);
}

ColorRef QtDeviceContext::SetBkColor(ColorRef color) {
    return std::exchange(bkColor, color);
}

// Builds the QFont on first use and keeps it until SelectFont drops it, so the returned reference
// must not be held across a SelectFont call. An 8-point font at 600 pixels per inch gives 80 * 600
// / 720 = 66 pixels.
const QFont& QtDeviceContext::CurrentQFont() {
    if (!qfont) {
        // Points to pixels through the vertical resolution, truncated, as a
        // printer font and a screen font must keep the same proportions.
        const std::int32_t pixels = std::max(1, font.pointTenths * PixelsPerInchY() / 720);
        QFont made(FaceOrFallback(pinnedFace.empty() ? font.face : pinnedFace));
        // Qt rejects a pixel size of zero or less, hence the lower bound of 1 above.
        made.setPixelSize(pixels);
        qfont = made;
    }
    return *qfont;
}

void QtDeviceContext::UsePen(const QPen& qpen) {
    // Compares with the painter's actual pen, not a remembered one, so the test still holds after
    // TextOut has restored the painter's state.
    if (painter.pen() != qpen) painter.setPen(qpen);
}

std::int32_t QtDeviceContext::TextAscent() {
    return QFontMetrics(CurrentQFont(), painter.device()).ascent();
}

// Uses the same advance and height as the cell that TextOut fills, so a layout measured here
// matches the painted background.
DcSize QtDeviceContext::TextExtent(const std::string& utf8) {
    const QFontMetrics metrics(CurrentQFont(), painter.device());
    return DcSize{
        metrics.horizontalAdvance(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()))),
        metrics.height()};
}

void QtDeviceContext::TextOut(std::int32_t x, std::int32_t y, const std::string& utf8) {
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    const QFont& qf = CurrentQFont();
    const QFontMetrics metrics(qf, painter.device());
    const QRect cell(0, 0, metrics.horizontalAdvance(text), metrics.height());
    // Confines the shift, rotation, font and pen to this one text.
    painter.save();
    // The shift comes before the rotation so that the turn is made about (x, y). A rotated cell 30
    // wide and 12 high at (100, 200) covers x from 100 to 112 and y from 170 to 200.
    painter.translate(x, y);
    // Counter-clockwise: the cell's top-left stays at (x, y), the text climbs
    // from there and the cell lies to its right.
    if (font.rotated) painter.rotate(-90.0);
    painter.fillRect(cell, ToQColor(bkColor));
    painter.setFont(qf);
    painter.setPen(ToQColor(textColor));
    // drawText takes the baseline, so the ascent moves the text down from the top of the cell.
    painter.drawText(QPoint(0, metrics.ascent()), text);
    painter.restore();
}

void QtDeviceContext::MoveTo(std::int32_t x, std::int32_t y) {
    current = DcPoint{x, y};
}

void QtDeviceContext::LineTo(std::int32_t x, std::int32_t y) {
    const DcPoint points[] = {current, DcPoint{x, y}};
    Polyline(points);
    current = DcPoint{x, y};
}

void QtDeviceContext::Polyline(std::span<const DcPoint> points) {
    if (!rasterTarget) {
        // On paper or in a PDF the trace stays one vector path; the end-pixel
        // rule has no meaning at device resolution.
        std::vector<QPoint> path;
        path.reserve(points.size());
        for (const DcPoint& p : points) {
            // Neighbouring points that are equal are merged, so a path that never leaves its first
            // point has size 1 and paints nothing.
            if (path.empty() || path.back() != QPoint(p.x, p.y)) path.emplace_back(p.x, p.y);
        }
        if (path.size() < 2) return;
        UsePen(MakeQPen(pen.color, pen.style, Qt::FlatCap));
        painter.drawPolyline(path.data(), static_cast<int>(path.size()));
        return;
    }
    const DcRect box = GetClipBox();
    std::vector<QPoint> slanted;
    // Each segment omits its end pixel and the next one starts on it, so a joint is not painted
    // twice and only the last point stays open. Starting at 1 makes an empty or single-point span
    // do nothing.
    for (std::size_t i = 1; i < points.size(); ++i) DrawSegment(points[i - 1], points[i], box, slanted);
    if (slanted.empty()) return;
    // Only solid segments are gathered, so a solid pen is right whatever the order of the
    // segments.
    UsePen(MakeQPen(pen.color, DcPenStyle::Solid, Qt::SquareCap));
    painter.drawPoints(slanted.data(), static_cast<int>(slanted.size()));
}

void QtDeviceContext::DrawSegment(DcPoint from, DcPoint to, const DcRect& box, std::vector<QPoint>& slanted) {
    if (from == to) return;
    if (from.x == to.x || from.y == to.y) {
        const int stepX = to.x > from.x ? 1 : (to.x < from.x ? -1 : 0);
        const int stepY = to.y > from.y ? 1 : (to.y < from.y ? -1 : 0);
        UsePen(MakeQPen(pen.color, pen.style, Qt::SquareCap));
        // One coordinate is equal here, so just one of the steps is nonzero and the line stops one
        // pixel short. From (2,5) to (6,5) it is drawn to (5,5); the other way round it runs from
        // (6,5) to (3,5).
        painter.drawLine(QPoint(from.x, from.y), QPoint(to.x - stepX, to.y - stepY));
    } else if (pen.style == DcPenStyle::Solid) {
        RasterizeSegment(from, to, box, slanted);
    } else {
        // Patterned pens only ever draw the rubber band, whose edges are
        // upright; a slanted patterned line may keep its end pixel.
        UsePen(MakeQPen(pen.color, pen.style, Qt::SquareCap));
        painter.drawLine(QPoint(from.x, from.y), QPoint(to.x, to.y));
    }
}

void QtDeviceContext::SetPixel(std::int32_t x, std::int32_t y, ColorRef color) {
    // The colour comes from the argument; the selected pen is neither used nor changed.
    UsePen(MakeQPen(color, DcPenStyle::Solid, Qt::SquareCap));
    painter.drawPoint(x, y);
}

void QtDeviceContext::Rectangle(std::int32_t left, std::int32_t top, std::int32_t right,
                                std::int32_t bottom) {
    // After sorting, the corners can only give a zero or positive size, and a zero size paints
    // nothing.
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    const std::int32_t width = right - left;
    const std::int32_t height = bottom - top;
    if (width <= 0 || height <= 0) return;
    const QRect area(left, top, width, height);
    // At two pixels or fewer the outline takes up the whole area, so no interior is left for the
    // brush.
    if (width <= 2 || height <= 2) {
        painter.fillRect(area, ToQColor(pen.color));
        return;
    }
    if (brush.style == DcBrushStyle::ForwardDiagonal) {
        // The gaps between the hatch lines take the text background, as an
        // opaque hatch does on paper.
        painter.fillRect(area, ToQColor(bkColor));
        painter.fillRect(area, QBrush(ToQColor(brush.color), Qt::FDiagPattern));
    } else {
        painter.fillRect(area, ToQColor(brush.color));
    }
    // The outline is drawn after the fill, which covers the border pixels too. Rectangle(10, 10,
    // 20, 15) has its far corner at (19, 14). Returning to the first corner closes the shape, and
    // the unpainted last point falls on a pixel the first side has already painted.
    const DcPoint corners[] = {DcPoint{left, top}, DcPoint{right - 1, top}, DcPoint{right - 1, bottom - 1},
                               DcPoint{left, bottom - 1}, DcPoint{left, top}};
    Polyline(corners);
}

void QtDeviceContext::FillSolidRect(const DcRect& rect, ColorRef color) {
    // QRect is given a width and height here, so the exclusive right and bottom need no
    // adjustment.
    painter.fillRect(QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top),
                     ToQColor(color));
    bkColor = color;
}

DcRect QtDeviceContext::GetClipBox() {
    const DcSize device = DeviceSize();
    DcRect box{0, 0, device.cx, device.cy};
    if (clip) {
        box = DcRect{std::max(box.left, clip->left), std::max(box.top, clip->top),
                     std::min(box.right, clip->right), std::min(box.bottom, clip->bottom)};
        // A clip outside the surface is reduced to a zero-size box, for which RasterizeSegment
        // yields no pixels.
        if (box.right <= box.left || box.bottom <= box.top) box = DcRect{};
    }
    // From device to logical coordinates: with the origin at (40, 30), a 200 by 100 surface is
    // reported as (-40, -30) to (160, 70).
    return DcRect{box.left - origin.x, box.top - origin.y, box.right - origin.x, box.bottom - origin.y};
}

void QtDeviceContext::SelectClipRect(const DcRect& deviceRect) {
    // Qt passes a clip rectangle through the current transform, so the viewport origin is taken
    // off while the clip is set and put back afterwards. Otherwise the clip would be displaced by
    // the origin. Setting it also turns clipping back on after the constructor switched it off.
    painter.setTransform(baseTransform);
    painter.setClipRect(QRect(deviceRect.left, deviceRect.top, deviceRect.right - deviceRect.left,
                              deviceRect.bottom - deviceRect.top),
                        Qt::ReplaceClip);
    painter.setTransform(QTransform::fromTranslate(origin.x, origin.y) * baseTransform);
    clip = deviceRect;
}

DcPoint QtDeviceContext::SetViewportOrigin(DcPoint newOrigin) {
    const DcPoint old = std::exchange(origin, newOrigin);
    // The left factor acts first, so the origin is counted in the device pixels that the base
    // transform defines. Rebuilding from the base replaces the old origin: (10, 0) followed by
    // (30, 0) shifts by 30, not 40.
    painter.setTransform(QTransform::fromTranslate(origin.x, origin.y) * baseTransform);
    return old;
}

}  // namespace tz4870
