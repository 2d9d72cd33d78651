#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tz4870 {

// A colour as the drawing surface takes it: 0x00BBGGRR, red in the low byte.
// This is also the packed form the plots keep and the preferences store, so a
// plot colour's value passes through unchanged.
using ColorRef = std::uint32_t;

constexpr ColorRef MakeColorRef(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return static_cast<ColorRef>(red) | static_cast<ColorRef>(green) << 8 | static_cast<ColorRef>(blue) << 16;
}
constexpr std::uint8_t RedOf(ColorRef color) {
    return static_cast<std::uint8_t>(color & 0xFF);
}
constexpr std::uint8_t GreenOf(ColorRef color) {
    return static_cast<std::uint8_t>((color >> 8) & 0xFF);
}
constexpr std::uint8_t BlueOf(ColorRef color) {
    return static_cast<std::uint8_t>((color >> 16) & 0xFF);
}

struct DcPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const DcPoint&) const = default;
};

struct DcSize {
    std::int32_t cx = 0;
    std::int32_t cy = 0;
    bool operator==(const DcSize&) const = default;
};

// Right and bottom are exclusive, as for every rectangle the surface takes.
struct DcRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    bool operator==(const DcRect&) const = default;
};

// A font by size in tenths of a point and face name. The pixel height follows
// the surface's vertical resolution, so one font description gives the same
// proportions on screen and on a printer page. A rotated font writes bottom to
// top (90 degrees counter-clockwise).
struct DcFont {
    std::int32_t pointTenths = 80;
    std::string face;
    bool rotated = false;
    bool operator==(const DcFont&) const = default;
};

enum class DcPenStyle { Solid, Dot, Dash };

// Every pen is one pixel wide.
struct DcPen {
    DcPenStyle style = DcPenStyle::Solid;
    ColorRef color = 0;
    bool operator==(const DcPen&) const = default;

    static constexpr DcPen StockBlack() { return DcPen{}; }
};

// ForwardDiagonal: 45 degree lines falling from upper left to lower right.
enum class DcBrushStyle { Solid, ForwardDiagonal };

struct DcBrush {
    DcBrushStyle style = DcBrushStyle::Solid;
    ColorRef color = MakeColorRef(255, 255, 255);
    bool operator==(const DcBrush&) const = default;
};

// The drawing surface of the plots and of printing. Coordinates are logical
// pixels (device pixels shifted by the viewport origin), y growing downward,
// already truncated toward zero by the caller. The pixel rules callers rely
// on: a line leaves its end pixel unpainted; a text cell is filled with the
// current background colour; a rectangle covers left..right-1 and
// top..bottom-1 with its outline on those pixels.
//
// A fresh surface has the stock black pen, a solid white brush, black text on
// a white background, no clip, viewport origin (0, 0) and an 8-point font of
// the default face.
class DeviceContext {
  public:
    virtual ~DeviceContext() = default;

    virtual std::int32_t PixelsPerInchX() const = 0;
    virtual std::int32_t PixelsPerInchY() const = 0;
    // Size of the whole surface (the printable area of a page) in pixels.
    virtual DcSize DeviceSize() const = 0;

    // Each Select returns what was selected before, for the caller to restore.
    virtual DcFont SelectFont(const DcFont& font) = 0;
    virtual DcPen SelectPen(const DcPen& pen) = 0;
    virtual DcBrush SelectBrush(const DcBrush& brush) = 0;
    virtual ColorRef SetTextColor(ColorRef color) = 0;
    virtual ColorRef SetBkColor(ColorRef color) = 0;

    // Ascent of the selected font, in pixels.
    virtual std::int32_t TextAscent() = 0;
    // Width and height of the text's cell in the selected font (unrotated).
    virtual DcSize TextExtent(const std::string& utf8) = 0;
    // (x, y) is the top-left corner of the unrotated cell; with a rotated font
    // the text runs upward from it and the cell lies to its right.
    virtual void TextOut(std::int32_t x, std::int32_t y, const std::string& utf8) = 0;

    virtual void MoveTo(std::int32_t x, std::int32_t y) = 0;
    // Draws from the current position to (x, y), leaving (x, y) unpainted, and
    // makes (x, y) the current position.
    virtual void LineTo(std::int32_t x, std::int32_t y) = 0;
    // Joined lines through the points with the selected pen; the last point is
    // not painted, and a single point paints nothing.
    virtual void Polyline(std::span<const DcPoint> points) = 0;
    virtual void SetPixel(std::int32_t x, std::int32_t y, ColorRef color) = 0;
    // Outlined with the pen, filled with the brush; corners in any order.
    virtual void Rectangle(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) = 0;
    // Fills with the colour, no outline, and leaves the colour as the text
    // background, so that text cells drawn afterwards blend with the fill.
    virtual void FillSolidRect(const DcRect& rect, ColorRef color) = 0;

    // Bounding box of the visible part of the surface, in logical coordinates.
    virtual DcRect GetClipBox() = 0;
    // Replaces the clip with the rectangle, given in device coordinates.
    virtual void SelectClipRect(const DcRect& deviceRect) = 0;

    virtual DcPoint GetViewportOrigin() const = 0;
    // Logical (0, 0) is drawn at the given device point; returns the old origin.
    virtual DcPoint SetViewportOrigin(DcPoint origin) = 0;
};

}  // namespace tz4870
