#pragma once

#include <string>
#include <vector>

#include "platform/draw/DeviceContext.h"

namespace tz4870 {

// A surface that keeps what is drawn on it instead of painting, so that tests
// can assert the exact lines, rectangles and texts a plot produces. Its font
// metrics are synthetic and exact: for a font of h pixels (h = tenths of a
// point x vertical pixels per inch / 720, truncated) the ascent is h, the
// cell height h + h / 4 and every character h * 6 / 10 pixels wide. At 96
// pixels per inch the 8-point label font is therefore 10 pixels high with an
// ascent of 10, a cell of 12 and characters 6 wide.
class RecordingDeviceContext : public DeviceContext {
  public:
    struct LineCall {
        DcPoint from;
        DcPoint to;
        DcPen pen;
        bool operator==(const LineCall&) const = default;
    };
    struct PolylineCall {
        std::vector<DcPoint> points;
        DcPen pen;
    };
    struct PixelCall {
        DcPoint at;
        ColorRef color;
        bool operator==(const PixelCall&) const = default;
    };
    struct RectCall {
        DcRect rect;  // corners as given
        DcPen pen;
        DcBrush brush;
        bool operator==(const RectCall&) const = default;
    };
    struct FillCall {
        DcRect rect;
        ColorRef color;
        bool operator==(const FillCall&) const = default;
    };
    struct TextCall {
        DcPoint at;
        std::string text;
        DcFont font;
        ColorRef textColor;
        ColorRef bkColor;
    };

    RecordingDeviceContext(std::int32_t width, std::int32_t height, std::int32_t pixelsPerInchX = 96,
                           std::int32_t pixelsPerInchY = 96);

    std::int32_t PixelsPerInchX() const override { return ppiX; }
    std::int32_t PixelsPerInchY() const override { return ppiY; }
    DcSize DeviceSize() const override { return size; }

    DcFont SelectFont(const DcFont& font) override;
    DcPen SelectPen(const DcPen& pen) override;
    DcBrush SelectBrush(const DcBrush& brush) override;
    ColorRef SetTextColor(ColorRef color) override;
    ColorRef SetBkColor(ColorRef color) override;

    std::int32_t TextAscent() override;
    DcSize TextExtent(const std::string& utf8) override;
    void TextOut(std::int32_t x, std::int32_t y, const std::string& utf8) override;

    void MoveTo(std::int32_t x, std::int32_t y) override;
    void LineTo(std::int32_t x, std::int32_t y) override;
    void Polyline(std::span<const DcPoint> points) override;
    void SetPixel(std::int32_t x, std::int32_t y, ColorRef color) override;
    void Rectangle(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) override;
    void FillSolidRect(const DcRect& rect, ColorRef color) override;

    DcRect GetClipBox() override;
    void SelectClipRect(const DcRect& deviceRect) override;

    DcPoint GetViewportOrigin() const override { return origin; }
    DcPoint SetViewportOrigin(DcPoint newOrigin) override;

    // Everything drawn, in the order of the calls of each kind.
    std::vector<LineCall> lines;
    std::vector<PolylineCall> polylines;
    std::vector<PixelCall> pixels;
    std::vector<RectCall> rectangles;
    std::vector<FillCall> fills;
    std::vector<TextCall> texts;
    // Every clip selected, in device coordinates.
    std::vector<DcRect> clips;

    // The state as the drawing left it.
    DcFont font;
    DcPen pen;
    DcBrush brush;
    ColorRef textColor = 0;
    ColorRef bkColor = MakeColorRef(255, 255, 255);

    std::int32_t FontPixelHeight() const;
    std::int32_t CharWidth() const { return FontPixelHeight() * 6 / 10; }

  private:
    DcSize size;
    std::int32_t ppiX;
    std::int32_t ppiY;
    DcPoint origin;
    DcPoint current;
    bool clipped = false;
    DcRect clip;
};

}  // namespace tz4870
