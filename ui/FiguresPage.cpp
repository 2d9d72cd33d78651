/*
 * Sets up a white page on a device context, moves the origin and clip to each plot's area in turn,
 * and restores both at the end.
 */
#include "ui/FiguresPage.h"

#include "plot/Plot.h"

namespace tz4870 {

FiguresPage::FiguresPage(DeviceContext& dc, std::int32_t width, std::int32_t height)
    : dc(dc), origin(dc.GetViewportOrigin()) {
    const DcRect box = dc.GetClipBox();
    // The clip box comes in logical coordinates but is selected in device ones, hence the added
    // origin: with the origin at (100, 50), a left edge of 0 is kept as 100.
    savedClip = DcRect{box.left + origin.x, box.top + origin.y, box.right + origin.x, box.bottom + origin.y};
    dc.FillSolidRect(DcRect{0, 0, width, height}, MakeColorRef(255, 255, 255));
    SelectFont();
    dc.SetTextColor(MakeColorRef(0, 0, 0));
    dc.SetBkColor(MakeColorRef(255, 255, 255));
    lineHeight = dc.TextExtent("Mg").cy + 2;
}

FiguresPage::~FiguresPage() {
    dc.SelectClipRect(savedClip);
    dc.SetViewportOrigin(origin);
}

void FiguresPage::SelectFont() {
    dc.SelectFont(DcFont{kFontTenths, Plot::kFontFace, false});
}

void FiguresPage::DrawPlot(Plot& plot, std::int32_t x, std::int32_t y, std::int32_t width,
                           std::int32_t height, bool printing) {
    const DcPoint at{origin.x + x, origin.y + y};
    dc.SetViewportOrigin(at);
    dc.SelectClipRect(DcRect{at.x, at.y, at.x + width, at.y + height});
    plot.Draw(dc, width, height, printing);
}

}  // namespace tz4870
