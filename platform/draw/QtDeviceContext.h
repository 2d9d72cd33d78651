#pragma once

#include <QFont>
#include <QPen>
#include <QPoint>
#include <QTransform>
#include <optional>
#include <string>
#include <vector>

#include "platform/draw/DeviceContext.h"

class QPainter;

namespace tz4870 {

// The drawing surface over a QPainter that is already active on a QImage,
// QPixmap, QPrinter or QPdfWriter. The painter's transform at construction
// defines device pixels; the viewport origin is applied on top of it. Lines
// are aliased and one device pixel wide whatever the resolution, so a printer
// page gets the same hairlines as the screen. On an image the lines follow
// the pixel rules exactly (drawn pixel by pixel where Qt's own rules differ);
// on a printer or PDF writer they stay vector paths.
class QtDeviceContext : public DeviceContext {
  public:
    // A pinned face replaces every face asked for, so that a render does not
    // change when another face is installed (reference images in tests).
    explicit QtDeviceContext(QPainter& painter, std::string pinnedFace = {});
    ~QtDeviceContext() override;

    QtDeviceContext(const QtDeviceContext&) = delete;
    QtDeviceContext& operator=(const QtDeviceContext&) = delete;

    std::int32_t PixelsPerInchX() const override;
    std::int32_t PixelsPerInchY() const override;
    DcSize DeviceSize() const override;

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

    // The face used when the one asked for is not installed.
    static constexpr const char* kFallbackFace = "DejaVu Sans";

  private:
    const QFont& CurrentQFont();
    void UsePen(const QPen& qpen);
    // Upright segments are drawn at once; the pixels of slanted ones inside
    // the box are gathered for the caller to paint together.
    void DrawSegment(DcPoint from, DcPoint to, const DcRect& box, std::vector<QPoint>& slanted);

    QPainter& painter;
    QTransform baseTransform;
    std::string pinnedFace;
    // Pixels (an image) rather than a page description (a printer, a PDF).
    bool rasterTarget = true;
    DcFont font;
    std::optional<QFont> qfont;
    DcPen pen;
    DcBrush brush;
    ColorRef textColor = 0;
    ColorRef bkColor = MakeColorRef(255, 255, 255);
    DcPoint origin;
    DcPoint current;
    std::optional<DcRect> clip;
};

}  // namespace tz4870
