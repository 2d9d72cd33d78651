/*
 * Checks the printed page: where each plot lands, what the heading says, and its fonts and
 * colours. DrawPrintReport draws into a RecordingDeviceContext, and ProbePlot notes the viewport
 * origin and size in force when it is asked for its axes. The heading texts are looked up by
 * position, the two summary lines first and the part name third, so a change in drawing order
 * breaks these tests even if the page looks the same.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "acquisition/SampleWindow.h"
#include "report/PrintReport.h"
#include "platform/draw/RecordingDeviceContext.h"
#include "plot/Plot.h"

namespace tz4870 {

namespace {

// Records where and how large the page asked it to draw itself.
class ProbePlot : public Plot {
  public:
    struct Call {
        DcPoint origin;
        std::int32_t width = 0;
        std::int32_t height = 0;
        bool printing = false;
    };
    std::vector<Call> calls;

    void SetData(const std::vector<double>&) override {}
    // lastWidth and lastHeight are inherited from Plot, so the record holds the size the base
    // class has by the time it asks for the axes.
    void DrawAxes(DeviceContext& dc, bool printing) override {
        calls.push_back(Call{dc.GetViewportOrigin(), lastWidth, lastHeight, printing});
    }
    // Records nothing, because a second entry for the same drawing would break the one-call check
    // in DrawnAt.
    void DrawData(DeviceContext&, bool) override {}
};

// Letter paper at 300 dots per inch: 11 x 300 = 3300 across and 8.5 x 300 = 2550 down; the
// portrait page swaps the two.
constexpr PageMetrics kLandscape{3300, 2550, 300, 300};
constexpr PageMetrics kPortrait{2550, 3300, 300, 300};

// The input points at the plots of this same object, so a copied fixture would still draw into the
// plots of the one it was copied from.
struct PageFixture {
    explicit PageFixture(const PageMetrics& page)
        : page(page), dc(page.width, page.height, page.dpiX, page.dpiY) {
        input.linePlot = &line;
        input.histogramPlot = &histogram;
    }
    void Draw() { DrawPrintReport(dc, page, input); }

    PageMetrics page;
    RecordingDeviceContext dc;
    ProbePlot line;
    ProbePlot histogram;
    PrintReportInput input;
};

struct Placement {
    std::int32_t x, y, w, h;
};

// Turns the probe's record into a place, or nothing if the plot was not asked to draw. It also
// checks that there was exactly one drawing and that it was in print mode.
std::optional<Placement> DrawnAt(const ProbePlot& plot) {
    if (plot.calls.empty()) return std::nullopt;
    EXPECT_EQ(plot.calls.size(), 1u);
    EXPECT_TRUE(plot.calls[0].printing);
    const auto& call = plot.calls[0];
    return Placement{call.origin.x, call.origin.y, call.width, call.height};
}

// Presence is compared first, since the code below dereferences both optionals. The ASSERT leaves
// only this helper; the calling test goes on with its next check.
void ExpectPlacement(const std::optional<Placement>& actual, const std::optional<Placement>& expected,
                     const char* what) {
    ASSERT_EQ(actual.has_value(), expected.has_value()) << what;
    if (!actual) return;
    EXPECT_EQ(actual->x, expected->x) << what;
    EXPECT_EQ(actual->y, expected->y) << what;
    EXPECT_EQ(actual->w, expected->w) << what;
    EXPECT_EQ(actual->h, expected->h) << what;
}

TEST(PrintReport, PlotsAreDrawnInPrintModeWhereTheLayoutPutsThem) {
    // Worked places at 300 dpi. Side by side: (3300 - 1.25 x 300) / 2 = 1462 wide, the second plot
    // at 150 + 1462 + 75 = 1687, and 2550 - 1.5 x 300 = 2100 high. Stacked: (3300 - 1.75 x 300) /
    // 2 = 1387 high, the second at 300 + 1387 + 75 = 1762. On the 600 by 400 page the height would
    // be 400 - 450 = -50, so no plot is drawn.
    const struct {
        const char* name;
        PageMetrics page;
        bool line;
        bool histogram;
        std::optional<Placement> linePlace;
        std::optional<Placement> histogramPlace;
    } cases[] = {
        {"landscape, side by side", kLandscape, true, true, Placement{150, 300, 1462, 2100},
         Placement{1687, 300, 1462, 2100}},
        {"portrait, stacked", kPortrait, true, true, Placement{150, 300, 2250, 1387},
         Placement{150, 1762, 2250, 1387}},
        {"line plot alone fills the area", kLandscape, true, false, Placement{150, 300, 3000, 2100},
         std::nullopt},
        {"histogram alone fills the area", kPortrait, false, true, std::nullopt,
         Placement{150, 300, 2250, 2850}},
        {"neither: heading only", kLandscape, false, false, std::nullopt, std::nullopt},
        // No room below the heading: the plot is not asked to draw at all.
        {"page too small", PageMetrics{600, 400, 300, 300}, true, true, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        PageFixture fixture(c.page);
        fixture.input.showLinePlot = c.line;
        fixture.input.showHistogram = c.histogram;
        fixture.Draw();
        ExpectPlacement(DrawnAt(fixture.line), c.linePlace, c.name);
        ExpectPlacement(DrawnAt(fixture.histogram), c.histogramPlace, c.name);
        // Placing a plot moves the viewport origin, which must be back at zero afterwards or later
        // drawing would be shifted.
        EXPECT_EQ(fixture.dc.GetViewportOrigin(), (DcPoint{0, 0})) << c.name;
        // The probes draw no lines themselves, so recorded lines come from the code around them.
        if (c.linePlace || c.histogramPlace) {
            EXPECT_FALSE(fixture.dc.lines.empty()) << c.name;
        }
        if (!c.line && !c.histogram) {
            EXPECT_TRUE(fixture.dc.lines.empty()) << c.name;
            EXPECT_EQ(fixture.dc.texts.size(), 3u) << c.name;
        }
    }
}

TEST(PrintReport, HeadingIsCentredTitleBesideTheTwoSummaryLines) {
    PageFixture fixture(kLandscape);
    fixture.input.partName = L"TZ48016C-6";
    fixture.input.units = DisplayUnits::Volts;
    // The mean 5242.6 is rounded to 5243 before scaling: 5243 x 12.5 / 65536 = 1.00002. Scaling
    // the unrounded mean would print 0.99995 instead.
    fixture.input.displayScale = 5 * 2.5 / 65536;
    fixture.input.refVoltage = 2.5;
    fixture.input.mean = 5242.6;
    fixture.input.rmsNoise = 1.37;
    fixture.input.sampleCount = 1000;
    fixture.input.rmsCount = 64;
    fixture.input.binWidth = 2;
    fixture.input.centerBin = 5243;
    fixture.Draw();

    const std::string dcLine = "  DC: 5243 (1.00002 Volts), RMS Noise: 1.37, Reference Voltage: 2.5";
    const std::string samplesLine = " # Samples: 1000, # RMS Samples: 64, Bin Width: 2, Center Bin: 5243";
    // Recording metrics at 300 dpi: the 16-point title is 66 pixels high with
    // characters 39 wide; the 9-point summary 37 high, cells of 46, characters 22.
    const std::int32_t titleWidth = 10 * 39;
    // Both summary lines have 67 characters here, so either gives the block width: 67 x 22 = 1474.
    // That makes x0 = (3300 - 390 - 1474) / 2 = 718, with the summary starting at 718 + 390 =
    // 1108.
    const std::int32_t summaryWidth = static_cast<std::int32_t>(samplesLine.size()) * 22;
    const std::int32_t x0 = (3300 - titleWidth - summaryWidth) / 2;
    const auto& texts = fixture.dc.texts;
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[0].text, dcLine);
    EXPECT_EQ(texts[0].at, (DcPoint{x0 + titleWidth, 150}));
    // Font sizes are in tenths of a point: 90 is the 9-point summary and 160 the 16-point title.
    EXPECT_EQ(texts[0].font, (DcFont{90, "Lucida Sans Unicode", false}));
    EXPECT_EQ(texts[1].text, samplesLine);
    EXPECT_EQ(texts[1].at, (DcPoint{x0 + titleWidth, 150 + 46}));
    EXPECT_EQ(texts[1].font, (DcFont{90, "Lucida Sans Unicode", false}));
    EXPECT_EQ(texts[2].text, "TZ48016C-6");
    EXPECT_EQ(texts[2].at, (DcPoint{x0, 150}));
    EXPECT_EQ(texts[2].font, (DcFont{160, "Lucida Sans Unicode", false}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(texts[i].textColor, MakeColorRef(0, 0, 0));
        EXPECT_EQ(texts[i].bkColor, MakeColorRef(255, 255, 255));
    }
}

std::vector<double> Codes(std::initializer_list<double> codes) {
    return codes;
}

TEST(PrintReport, SummaryLinesFromTheSampleWindow) {
    // Each pair of samples lies 0.5 either side of its mean, hence the RMS noise of 0.5. The PPM
    // value again uses the rounded code: 3 x 1e6 / 4096 = 732.422.
    const struct {
        const char* name;
        std::vector<double> samples;
        DisplayUnits units;
        bool histogram;
        const char* dcLine;
        const char* samplesLine;
    } cases[] = {
        {"mean -2.5 rounds away from zero", Codes({-2, -3}), DisplayUnits::Counts, true,
         "  DC: -3, RMS Noise: 0.5, Reference Voltage: 4.096",
         " # Samples: 2, # RMS Samples: 2, Bin Width: 1, Center Bin: 0"},
        {"mean 2.5 rounds away from zero", Codes({2, 3}), DisplayUnits::Ppm, false,
         "  DC: 3 (732.422 PPM), RMS Noise: 0.5, Reference Voltage: 4.096",
         " # Samples: 2, # RMS Samples: 2"},
    };
    for (const auto& c : cases) {
        SampleWindow window;
        for (double s : c.samples) window.AddSample(s);
        PrintReportInput input;
        // The test itself sets no reference voltage, bin width or centre bin, so the expected
        // 4.096, 1 and 0 are what the input holds without them.
        input.ReadStatistics(window);
        input.units = c.units;
        input.displayScale = c.units == DisplayUnits::Ppm ? 1e6 / 4096 : 1.0;
        input.showHistogram = c.histogram;
        EXPECT_EQ(PrintDcLine(input), c.dcLine) << c.name;
        EXPECT_EQ(PrintSamplesLine(input), c.samplesLine) << c.name;
    }
}

TEST(PrintReport, FiftySamplesWithAnRmsCountOf64CountFiftyRmsSamples) {
    SampleWindow window;
    // The codes cycle through 2048, 2049 and 2050, giving a mean of 2048.98, which prints as 2049.
    for (int i = 0; i < 50; ++i) window.AddSample(2048 + i % 3);
    PageFixture fixture(kPortrait);
    fixture.input.ReadStatistics(window);
    fixture.input.showHistogram = false;
    fixture.Draw();
    ASSERT_GE(fixture.dc.texts.size(), 3u);
    EXPECT_EQ(fixture.dc.texts[1].text, " # Samples: 50, # RMS Samples: 50");
    // Ten characters reach just to the end of the DC code, so the noise and the voltage are not
    // checked here.
    EXPECT_EQ(fixture.dc.texts[0].text.substr(0, 10), "  DC: 2049");
}

TEST(PrintReport, WithoutAConverterTheTitleIsNoDevice) {
    PageFixture fixture(kLandscape);
    fixture.Draw();
    ASSERT_GE(fixture.dc.texts.size(), 3u);
    EXPECT_EQ(fixture.dc.texts[2].text, "NoDevice");
}

}  // namespace

}  // namespace tz4870
