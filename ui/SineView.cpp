/*
 * Turns a record of codes into sine figures and a spectrum, and draws both. Analyse touches no
 * member, so it can run on another thread; its outcome is either a result or the text of a
 * refusal. Show stores that outcome and prepares the plot, and Draw writes the figure lines, then
 * the spectrum below them, then the marker labels. Markers are kept in hertz and scaled by xPerHz
 * only when drawn, so they follow whichever axis Show chose.
 */
#include "ui/SineView.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>

#include "analysis/NumberFormat.h"
#include "platform/draw/DeviceContext.h"
#include "plot/XYPlot.h"
#include "ui/FiguresPage.h"
#include "ui/TextLines.h"

namespace tz4870 {

namespace {

// The spectrum's value axis spans at least this, so that a clean record's
// harmonics stand well apart from the fundamental.
constexpr double kLeastSpanDb = 20.0;

// A figure the record cannot give reads "none", as null in JSON.
std::string Figure(std::optional<double> value, const char* unit) {
    // The unit is left out with the value, so a missing figure never reads "none dB".
    return value ? FormatNumber(*value, 4) + unit : std::string("none");
}

std::string Db(std::optional<double> value) {
    return Figure(value, " dB");
}

std::string Dbfs(std::optional<double> value) {
    return Figure(value, " dBFS");
}

std::string Bits(std::optional<double> value) {
    return Figure(value, " bits");
}

}  // namespace

SineView::Outcome SineView::Analyse(std::span<const std::int32_t> codes, std::span<const std::int64_t> stamps,
                                    const SineOptions& options, std::optional<double> periodMs) {
    std::vector<double> seconds;
    // A period given by the user wins over host times. The stamps count only if there is one for
    // each code, none is negative and the last is later than the first; a single sample therefore
    // has no usable times.
    const bool stamped = !periodMs && !codes.empty() && stamps.size() == codes.size() &&
                         std::all_of(stamps.begin(), stamps.end(), [](std::int64_t s) { return s >= 0; }) &&
                         stamps.back() > stamps.front();
    const bool timed = stamped || periodMs.has_value();
    if (stamped) {
        seconds.reserve(stamps.size());
        // The subtraction is done in integers, before the conversion: large nanosecond counts
        // exceed the 53 bits a double holds exactly. Stamps 5000000000 and 5001000000 give 0 and
        // 0.001 s.
        for (const std::int64_t stamp : stamps)
            seconds.push_back(static_cast<double>(stamp - stamps.front()) * 1e-9);
    }
    try {
        // A period of 0.5 ms is passed as 0.0005 s. With no period the fallback of 1000 ms is
        // passed as 1 s, which is the 1 Hz rate used for samples without times.
        SineResult result =
            AnalyseSine(codes, SampleTimes{seconds, periodMs.value_or(1000.0) / 1000.0}, options);
        // It has to be the first warning: Show looks only at the front one to tell whether the
        // record had times.
        if (!timed) result.warnings.insert(result.warnings.begin(), kNoTimesWarning);
        return result;
    } catch (const std::invalid_argument& error) {
        // Only an invalid argument becomes a refusal the user can read; other exceptions pass to
        // the caller.
        return std::string(error.what());
    }
}

SineView::SineView() {
    Show(std::string("No samples"), 0);
}

void SineView::Show(Outcome outcome, std::int64_t sampleCount) {
    samples = sampleCount;
    if (auto* figures = std::get_if<SineResult>(&outcome)) {
        result = std::move(*figures);
        refusal.clear();
        // Without times the rate is 1 Hz and the band half a unit wide, which
        // the axis cannot label: the spectrum is then drawn against the bin.
        const bool timed = result->warnings.empty() || result->warnings.front() != kNoTimesWarning;
        // With 1000 samples at 1 Hz, bin 50 lies at 0.05 Hz; the factor 1000 puts it at 50, and
        // the axis then ends at bin 500.
        xPerHz = timed ? 1.0 : static_cast<double>(result->samples) / result->sampleRateHz;
        std::vector<std::pair<double, double>> points = result->spectrum;
        for (auto& point : points) point.first *= xPerHz;
        spectrum = XYPlot(points, timed ? kFrequencyTitle : kBinTitle, kLevelTitle, kLeastSpanDb);
        spectrum.xMin = 0.0;
        // The axis ends at half the sample rate, in the same unit as the scaled points, wherever
        // the last point lies.
        spectrum.xMax = result->sampleRateHz / 2 * xPerHz;
        return;
    }
    // Clearing the result also leaves Markers empty, so no labels of an earlier record appear on
    // the empty plot.
    result.reset();
    // An empty record reads "No samples" whatever the reason given, even an unusable period.
    refusal = samples == 0 ? std::string("No samples") : std::get<std::string>(outcome);
    spectrum = XYPlot({}, kFrequencyTitle, kLevelTitle, kLeastSpanDb);
}

std::vector<std::string> SineView::FigureLines() const {
    if (!result) return {samples == 0 ? refusal : "Samples: " + std::to_string(samples) + "   " + refusal};
    const SineResult& r = *result;
    std::vector<std::string> lines;
    lines.push_back("Samples: " + std::to_string(r.samples) + "   Rate: " + FormatNumber(r.sampleRateHz, 6) +
                    " Hz");
    lines.push_back("Frequency: " + FormatNumber(r.frequencyHz, 8) +
                    " Hz   Amplitude: " + FormatNumber(r.amplitudeCodes, 6) + " codes");
    lines.push_back("SNR: " + Db(r.snrDb) + " (" + Dbfs(r.snrDbfs) + ")   THD: " + Db(r.thdDb) +
                    "   SINAD: " + Db(r.sinadDb));
    lines.push_back("SFDR: " + Db(r.sfdrDb) + " (" + Dbfs(r.sfdrDbfs) + ")   ENOB: " + Bits(r.enobBits) +
                    "   ENOB-FS: " + Bits(r.enobFsBits));
    lines.push_back("Fit SINAD: " + Db(r.fitSinadDb) + "   Fit ENOB: " + Bits(r.fitEnobBits) +
                    "   Fit ENOB-FS: " + Bits(r.fitEnobFsBits));
    // A missing jitter limit is worded by its cause instead of the usual "none".
    lines.push_back("Noise floor: " + Figure(r.noiseFloorDb, " dBc") + "   Jitter limit: " +
                    (r.jitterLimitDb ? Db(*r.jitterLimitDb) : std::string("no sample times")));
    if (!r.harmonics.empty()) {
        std::string harmonics = "Harmonics 2 to " + std::to_string(r.highestHarmonic) + " (dBc, " +
                                WindowName(r.window) + " window):";
        for (const SineHarmonic& h : r.harmonics)
            harmonics += "  " + std::to_string(h.order) + ": " + FormatNumber(h.dbc, 4);
        lines.push_back(harmonics);
    }
    for (const std::string& warning : r.warnings) lines.push_back("Warning: " + warning);
    return lines;
}

std::vector<std::pair<std::string, std::pair<double, double>>> SineView::Markers() const {
    std::vector<std::pair<std::string, std::pair<double, double>>> markers;
    if (!result) return markers;
    // The fundamental is the reference for the harmonics' dBc levels, so it sits at 0 dB.
    markers.push_back({"F", {result->frequencyHz, 0.0}});
    for (const SineHarmonic& h : result->harmonics)
        markers.push_back({std::to_string(h.order), {h.frequencyHz, h.dbc}});
    return markers;
}

void SineView::DrawMarkers(DeviceContext& dc) {
    // Written as negated comparisons so that an empty range or a NaN limit returns here, before
    // the divisions below.
    if (!(spectrum.xMax > spectrum.xMin) || !(spectrum.yMax > spectrum.yMin)) return;
    dc.SetTextColor(MakeColorRef(160, 0, 0));
    for (const auto& [label, at] : Markers()) {
        const double u = (at.first * xPerHz - spectrum.xMin) / (spectrum.xMax - spectrum.xMin);
        const double v = (at.second - spectrum.yMin) / (spectrum.yMax - spectrum.yMin);
        if (u < 0 || u > 1 || v < 0 || v > 1) continue;
        const DcSize extent = dc.TextExtent(label);
        // The label is centred on its peak: with a left margin of 60, an area 400 wide and u at
        // 0.25, a label 10 wide starts at 155.
        const auto x =
            static_cast<std::int32_t>(spectrum.leftMargin + u * spectrum.areaWidth) - extent.cx / 2;
        // Above the peak, or under it where the peak touches the top.
        auto y = static_cast<std::int32_t>((1 - v) * spectrum.areaHeight) - extent.cy;
        if (y < 0) y = static_cast<std::int32_t>((1 - v) * spectrum.areaHeight) + 2;
        dc.TextOut(x, y, label);
    }
    dc.SetTextColor(MakeColorRef(0, 0, 0));
}

void SineView::Draw(DeviceContext& dc, std::int32_t width, std::int32_t height, bool printing) {
    FiguresPage page(dc, width, height);
    const std::int32_t margin = page.Margin();
    // The plot starts where the text ends, so more warnings or wrapped lines leave it less height.
    const std::int32_t y = DrawTextLines(dc, FigureLines(), margin, margin, width - 2 * margin) + margin;

    // The height is held at zero when the text alone fills the page. The markers come after this
    // call because they use the margins and area sizes of the laid-out plot.
    page.DrawPlot(spectrum, 0, y, width, std::max(0, height - y), printing);
    // The marker labels are measured as well as drawn, so the page's font must be selected first.
    page.SelectFont();
    DrawMarkers(dc);
}

}  // namespace tz4870
