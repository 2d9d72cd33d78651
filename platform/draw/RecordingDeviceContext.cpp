/*
 * Appends every drawing call to a list for its kind, together with copies of the selected state
 * that the entry's type holds, so later selections leave earlier entries unchanged. Text
 * measurements come from integer arithmetic on the font size and need no installed font. The clip
 * and the viewport origin affect only what GetClipBox reports: recorded coordinates are neither
 * shifted nor clipped.
 */
#include "platform/draw/RecordingDeviceContext.h"

#include <algorithm>
#include <utility>

namespace tz4870 {

namespace {

// Characters, not bytes: a label such as "500μ" is four characters wide.
std::int32_t CountCodePoints(const std::string& utf8) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are skipped. The example above has
    // five bytes, one of them a continuation byte, which gives 4.
    return static_cast<std::int32_t>(std::count_if(
        utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

RecordingDeviceContext::RecordingDeviceContext(std::int32_t width, std::int32_t height,
                                               std::int32_t pixelsPerInchX, std::int32_t pixelsPerInchY)
    : size{width, height}, ppiX(pixelsPerInchX), ppiY(pixelsPerInchY) {}

DcFont RecordingDeviceContext::SelectFont(const DcFont& newFont) {
    return std::exchange(font, newFont);
}

DcPen RecordingDeviceContext::SelectPen(const DcPen& newPen) {
    return std::exchange(pen, newPen);
}

DcBrush RecordingDeviceContext::SelectBrush(const DcBrush& newBrush) {
    return std::exchange(brush, newBrush);
}

ColorRef RecordingDeviceContext::SetTextColor(ColorRef color) {
    return std::exchange(textColor, color);
}

ColorRef RecordingDeviceContext::SetBkColor(ColorRef color) {
    return std::exchange(bkColor, color);
}

std::int32_t RecordingDeviceContext::FontPixelHeight() const {
    // Multiplies before dividing to keep the precision: 100 tenths at 96 pixels per inch give 9600
    // / 720 = 13.
    return font.pointTenths * ppiY / 720;
}

std::int32_t RecordingDeviceContext::TextAscent() {
    return FontPixelHeight();
}

DcSize RecordingDeviceContext::TextExtent(const std::string& utf8) {
    const std::int32_t h = FontPixelHeight();
    // With h = 13, four characters of 7 pixels are 28 wide and the cell is 13 + 3 = 16 high.
    return DcSize{CountCodePoints(utf8) * CharWidth(), h + h / 4};
}

void RecordingDeviceContext::TextOut(std::int32_t x, std::int32_t y, const std::string& utf8) {
    texts.push_back(TextCall{DcPoint{x, y}, utf8, font, textColor, bkColor});
}

void RecordingDeviceContext::MoveTo(std::int32_t x, std::int32_t y) {
    current = DcPoint{x, y};
}

void RecordingDeviceContext::LineTo(std::int32_t x, std::int32_t y) {
    // Recorded before the current position moves, because that position is the start of the line.
    lines.push_back(LineCall{current, DcPoint{x, y}, pen});
    current = DcPoint{x, y};
}

void RecordingDeviceContext::Polyline(std::span<const DcPoint> points) {
    // The points are copied since the span only refers to the caller's storage. The current
    // position is left alone.
    polylines.push_back(PolylineCall{std::vector<DcPoint>(points.begin(), points.end()), pen});
}

void RecordingDeviceContext::SetPixel(std::int32_t x, std::int32_t y, ColorRef color) {
    pixels.push_back(PixelCall{DcPoint{x, y}, color});
}

void RecordingDeviceContext::Rectangle(std::int32_t left, std::int32_t top, std::int32_t right,
                                       std::int32_t bottom) {
    rectangles.push_back(RectCall{DcRect{left, top, right, bottom}, pen, brush});
}

void RecordingDeviceContext::FillSolidRect(const DcRect& rect, ColorRef color) {
    fills.push_back(FillCall{rect, color});
    // A TextOut that follows records this colour as its background.
    bkColor = color;
}

DcRect RecordingDeviceContext::GetClipBox() {
    DcRect box{0, 0, size.cx, size.cy};
    if (clipped) {
        box = DcRect{std::max(box.left, clip.left), std::max(box.top, clip.top),
                     std::min(box.right, clip.right), std::min(box.bottom, clip.bottom)};
        // An empty intersection becomes a zero-size box before the origin is subtracted.
        if (box.right <= box.left || box.bottom <= box.top) box = DcRect{};
    }
    // On a 400 by 300 surface with the clip (50, 50, 450, 200) and the origin (50, 0), the result
    // is (0, 50, 350, 200).
    return DcRect{box.left - origin.x, box.top - origin.y, box.right - origin.x, box.bottom - origin.y};
}

void RecordingDeviceContext::SelectClipRect(const DcRect& deviceRect) {
    clipped = true;
    clip = deviceRect;
    clips.push_back(deviceRect);
}

DcPoint RecordingDeviceContext::SetViewportOrigin(DcPoint newOrigin) {
    return std::exchange(origin, newOrigin);
}

}  // namespace tz4870
