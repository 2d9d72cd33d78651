#include <gtest/gtest.h>

#include "platform/draw/RecordingDeviceContext.h"
#include "plot/LinePlot.h"

namespace tz4870 {

// The recording surface at 96 pixels per inch gives the label font an ascent
// of 10 and characters 6 pixels wide, so "000.000W" is 48 wide: a left margin
// of 5 * 48 / 4 + 10 = 70 and a bottom strip of 7 * 10 / 2 = 35. A 400 x 300
// surface thus has a plot area of 330 x 265 from (70, 0).
namespace {

using Line = RecordingDeviceContext::LineCall;

constexpr ColorRef kScreenGrid = MakeColorRef(32, 32, 32);
constexpr ColorRef kPaperGrid = MakeColorRef(159, 159, 159);
constexpr ColorRef kAxes = MakeColorRef(128, 128, 128);
constexpr ColorRef kBlack = MakeColorRef(0, 0, 0);

class PlotDraw : public ::testing::Test {
  protected:
    PlotDraw() {
        plot.windowLength = 10;
        plot.xTitle = "Samples";
        plot.yTitle = "Volts";
        plot.SetData({});
    }

    std::vector<Line> LinesWithPen(ColorRef color) const {
        std::vector<Line> out;
        for (const Line& line : dc.lines) {
            if (line.pen.color == color) out.push_back(line);
        }
        return out;
    }

    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const auto& text : dc.texts) out.push_back(text.text);
        return out;
    }

    LinePlot plot;
    RecordingDeviceContext dc{400, 300};
};

TEST_F(PlotDraw, LayoutFollowsTheLabelFont) {
    plot.Draw(dc, 400, 300, false);
    EXPECT_EQ(plot.textAscent, 10);
    EXPECT_EQ(plot.labelWidth, 48);
    EXPECT_EQ(plot.leftMargin, 70);
    EXPECT_EQ(plot.bottomMargin, 35);
    EXPECT_EQ(plot.areaWidth, 330);
    EXPECT_EQ(plot.areaHeight, 265);
    EXPECT_EQ(plot.view.pixelLeft, 70);
    EXPECT_EQ(plot.view.pixelWidth, 330);
    EXPECT_EQ(plot.view.pixelHeight, 265);
    EXPECT_EQ(plot.lastWidth, 400);
    EXPECT_EQ(plot.lastHeight, 300);
}

TEST_F(PlotDraw, TitlesGridAxesAndLabelsOnScreen) {
    plot.Draw(dc, 400, 300, false);

    ASSERT_GE(dc.texts.size(), 2u);
    // "Volts" is 30 x 12 in the rotated font: (12 / 2, (265 - 30) / 2).
    EXPECT_EQ(dc.texts[0].text, "Volts");
    EXPECT_EQ(dc.texts[0].at, (DcPoint{6, 117}));
    EXPECT_TRUE(dc.texts[0].font.rotated);
    EXPECT_EQ(dc.texts[0].font.pointTenths, 80);
    EXPECT_EQ(dc.texts[0].font.face, "Lucida Sans Unicode");
    EXPECT_EQ(dc.texts[0].textColor, kAxes);
    // "Samples" is 42 wide: ((330 - 42) / 2 + 70, 300 - 18).
    EXPECT_EQ(dc.texts[1].text, "Samples");
    EXPECT_EQ(dc.texts[1].at, (DcPoint{214, 282}));
    EXPECT_FALSE(dc.texts[1].font.rotated);

    // x: 0 .. 10 by 2 at 33 pixels a unit; y: -16 .. 16 by 2 at 265 / 32.
    const std::vector<Line> grid = LinesWithPen(kScreenGrid);
    ASSERT_EQ(grid.size(), 6u + 17u);
    const std::int32_t xs[] = {70, 136, 202, 268, 334, 400};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(grid[i], (Line{{xs[i], 265}, {xs[i], 0}, grid[i].pen})) << i;
    EXPECT_EQ(grid[6], (Line{{70, 265}, {400, 265}, grid[6].pen}));
    EXPECT_EQ(grid[7], (Line{{70, 248}, {400, 248}, grid[7].pen}));
    EXPECT_EQ(grid[22], (Line{{70, 0}, {400, 0}, grid[22].pen}));

    const std::vector<Line> axes = LinesWithPen(kAxes);
    ASSERT_EQ(axes.size(), 2u);
    EXPECT_EQ(axes[0].from, (DcPoint{70, 0}));
    EXPECT_EQ(axes[0].to, (DcPoint{70, 265}));
    EXPECT_EQ(axes[1].to, (DcPoint{400, 265}));
    EXPECT_EQ(dc.lines.back(), axes[1]);

    const std::vector<std::string> texts = Texts();
    const std::vector<std::string> labels(texts.begin() + 2, texts.end());
    EXPECT_EQ(labels, (std::vector<std::string>{"0",   "2",   "4",  "6",  "8",  "10", "-16", "-14",
                                                "-12", "-10", "-8", "-6", "-4", "-2", "0",   "2",
                                                "4",   "6",   "8",  "10", "12", "14", "16"}));
    // x labels: left edge on the grid line, a quarter ascent (2) below the area.
    EXPECT_EQ(dc.texts[2].at, (DcPoint{70, 267}));
    EXPECT_EQ(dc.texts[7].at, (DcPoint{400, 267}));
    // y labels end a quarter ascent left of the axis, 10 / 1.5 above the line.
    EXPECT_EQ(dc.texts[8].at, (DcPoint{70 - (2 + 18), 258}));
    // The top one would start 6 pixels above the surface; it stays whole.
    EXPECT_EQ(dc.texts.back().at, (DcPoint{70 - (2 + 12), 0}));
    EXPECT_EQ(dc.texts.back().textColor, kAxes);
}

// An axis reads in one SI prefix, whatever rounding the steps picked up:
// no "-1000μ" beside "-1m".
TEST_F(PlotDraw, EachAxisHasOnePrefix) {
    // 0.1 mV per code over -16 to 16 codes: steps of 160 μV, which each
    // label's own prefix would write from "-1.6m" down to "-160μ".
    plot.volts = true;
    plot.scale = 1e-4;
    plot.windowLength = 30000;
    plot.SetData({});
    plot.Draw(dc, 400, 300, false);
    std::vector<std::string> x;
    std::vector<std::string> y;
    for (std::size_t i = 2; i < dc.texts.size(); ++i)
        (dc.texts[i].at.y >= 265 ? x : y).push_back(dc.texts[i].text);
    EXPECT_EQ(x, (std::vector<std::string>{"0", "5k", "10k", "15k", "20k", "25k", "30k"}));
    ASSERT_GT(y.size(), 2u);
    EXPECT_EQ(y.front(), "-1600\u03BC");
    for (const std::string& label : y) EXPECT_TRUE(label == "0" || label.ends_with("\u03BC")) << label;
}

TEST_F(PlotDraw, PrintingDrawsBlackOnWhiteAndClosesTheFrame) {
    plot.Draw(dc, 400, 300, true);
    EXPECT_EQ(LinesWithPen(kScreenGrid).size(), 0u);
    EXPECT_EQ(LinesWithPen(kPaperGrid).size(), 23u);
    const std::vector<Line> black = LinesWithPen(kBlack);
    ASSERT_EQ(black.size(), 4u);
    EXPECT_EQ(black[2], (Line{{400, 265}, {400, 0}, DcPen::StockBlack()}));
    EXPECT_EQ(black[3], (Line{{400, 0}, {70, 0}, DcPen::StockBlack()}));
    // The titles keep the configured axes colour; the labels are black.
    EXPECT_EQ(dc.texts[0].textColor, kAxes);
    EXPECT_EQ(dc.texts.back().textColor, kBlack);
}

TEST_F(PlotDraw, GridBlendsConfiguredColours) {
    plot.backColor = Color(192, 192, 192);
    plot.axesColor = Color(0, 0, 0);
    plot.Draw(dc, 400, 300, false);
    EXPECT_EQ(LinesWithPen(MakeColorRef(144, 144, 144)).size(), 23u);
}

TEST_F(PlotDraw, DataAreClippedToTheAreaGrownByOnePixelAndTheClipIsRestored) {
    plot.Draw(dc, 400, 300, false);
    ASSERT_EQ(dc.clips.size(), 2u);
    EXPECT_EQ(dc.clips[0], (DcRect{69, -1, 401, 266}));
    EXPECT_EQ(dc.clips[1], (DcRect{0, 0, 400, 300}));

    RecordingDeviceContext page(1000, 1000);
    page.SetViewportOrigin(DcPoint{20, 30});
    plot.Draw(page, 400, 300, true);
    ASSERT_EQ(page.clips.size(), 2u);
    EXPECT_EQ(page.clips[0], (DcRect{89, 29, 421, 296}));
    EXPECT_EQ(page.clips[1], (DcRect{0, 0, 1000, 1000}));
}

TEST_F(PlotDraw, ZoomedAxisLabelsOnlyTheTicksInside) {
    plot.view.zoomX = 2;
    plot.Draw(dc, 400, 300, false);
    // Ticks 0 .. 10 by 1 land at 66 v - 165: 3 .. 7 stay, 0 .. 2 fall below.
    const std::vector<std::string> texts = Texts();
    EXPECT_EQ(std::vector<std::string>(texts.begin() + 2, texts.begin() + 7),
              (std::vector<std::string>{"3", "4", "5", "6", "7"}));
    EXPECT_EQ(dc.texts[2].at.x, 70 + 33);
    EXPECT_EQ(LinesWithPen(kScreenGrid).front().from.x, 70 + 33);
}

TEST_F(PlotDraw, SmallSurfaceDrawsNothingAndKeepsTheLastSize) {
    plot.Draw(dc, 400, 300, false);
    RecordingDeviceContext small(400, 300);
    plot.Draw(small, 99, 300, false);
    plot.Draw(small, 400, 99, false);
    EXPECT_TRUE(small.lines.empty());
    EXPECT_TRUE(small.texts.empty());
    EXPECT_TRUE(small.clips.empty());
    EXPECT_EQ(plot.lastWidth, 400);
    EXPECT_EQ(plot.lastHeight, 300);
}

TEST_F(PlotDraw, PanKeepsItsPlaceInProportionToTheSurface) {
    plot.view.panX = 50;
    plot.view.panY = -30;
    plot.Draw(dc, 400, 300, false);
    EXPECT_EQ(plot.view.panX, 50);
    plot.Draw(dc, 200, 300, false);
    EXPECT_EQ(plot.view.panX, 25);
    EXPECT_EQ(plot.view.panY, -30);
    plot.Draw(dc, 200, 150, false);
    EXPECT_EQ(plot.view.panY, -15);
}

TEST_F(PlotDraw, ResetViewRestoresZoomAndPan) {
    plot.view = View{3, 2, 10, -4, 1, 2, 3};
    plot.dirty = false;
    plot.ResetView();
    EXPECT_EQ(plot.view.zoomX, 1);
    EXPECT_EQ(plot.view.zoomY, 1);
    EXPECT_EQ(plot.view.panX, 0);
    EXPECT_EQ(plot.view.panY, 0);
    EXPECT_TRUE(plot.dirty);
}

}  // namespace

}  // namespace tz4870
