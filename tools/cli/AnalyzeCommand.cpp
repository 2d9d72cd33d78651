/*
 * Computes the noise figures of one data file and, given a sample period, its spectrum and Allan
 * deviation. Analyze streams the codes once: each block goes to an accumulator for the figures,
 * while a bounded number of codes is held for the two curves. The file's header supplies the scale
 * unless options override it. The picture is written before anything is printed, so a failed write
 * leaves `out` empty. The command adds itself to the command line through the static registration
 * at the end.
 */
#include <algorithm>
#include <cmath>
#include <optional>
#include <ostream>

#include "analysis/AnalysisResult.h"
#include "analysis/NoiseAccumulator.h"
#include "analysis/NoiseAnalysis.h"
#include "display/DisplayModel.h"
#include "platform/draw/QtDeviceContext.h"
#include "platform/text/NumberText.h"
#include "plot/LinePlot.h"
#include "plot/LogLogPlot.h"
#include "session/CaptureSession.h"
#include "tools/cli/CliCommand.h"
#include "tools/cli/CliDriver.h"
#include "tools/cli/CliOptions.h"
#include "tools/cli/CommonOptions.h"
#include "tools/cli/PictureFile.h"

namespace tz4870 {

namespace {

// The picture's size is also quoted as 1200x500 in the help text below, so a change here has to be
// made there too.
constexpr int kPlotWidth = 1200;
constexpr int kPlotHeight = 500;
// The spectrum and the Allan deviation need the whole run at once; held as
// 32-bit codes, 2^25 of them take 128 MB. Longer runs are analysed over
// their first 2^25 samples (the figures always cover every code).
constexpr std::size_t kMostHeld = std::size_t{1} << 25;

// The parsed command line. An empty optional means the option was not given: without `periodMs`
// there are no curves, and without `bits` or `ref` the file's own values apply.
struct Args {
    std::string input;
    std::optional<double> periodMs;
    std::optional<std::int32_t> bits;
    std::optional<double> ref;
    bool json = false;
    std::string plot;
    bool force = false;
};

// False after telling `err` what is wrong with the arguments.
bool ParseArgs(const std::vector<std::string>& args, Args& parsed, std::ostream& err) {
    CliOptions options("analyze", " (see --help)", CliOptions::MissingValue::Check);
    options.NameUnknownOptions();
    options.Positional(parsed.input);
    options.Flag("--json", parsed.json);
    AddForceOption(options, parsed.force);
    AddPeriodOption(options, parsed.periodMs);
    AddRefOption(options, parsed.ref);
    AddBitsOption(options, parsed.bits);
    // The ending is checked while parsing, so a name that is neither .png nor .pdf is refused
    // before the data file is read.
    options.Value("--plot", [&parsed](const std::string& name) {
        return CliOptions::Store(parsed.plot, IsPictureName(name) ? std::optional(name) : std::nullopt,
                                 "--plot needs a file name ending in .png or .pdf (see --help)");
    });
    if (!options.Parse(args, err)) return false;
    if (parsed.input.empty()) return options.Fail("no data file given", err);
    // Both panels rest on the sample rate, so without a period there would be nothing to draw.
    if (!parsed.plot.empty() && !parsed.periodMs)
        return options.Fail("--plot needs --period for the time axis", err);
    return true;
}

// Draws the plots side by side, the spectrum on the left and the Allan deviation on the right,
// each in half of the 1200 units of width.
void DrawPanels(DeviceContext& dc, LinePlot& spectrum, LinePlot& allan) {
    const int half = kPlotWidth / 2;
    LinePlot* plots[] = {&spectrum, &allan};
    for (int i = 0; i < 2; ++i) {
        const DcPoint origin{i * half, 0};
        dc.SetViewportOrigin(origin);
        // The clip is given in the picture's coordinates, while the fill and the plot below count
        // from the shifted origin. For the second panel the clip runs from 600 to 1200 and the
        // fill from 0 to 600, and both cover the same area.
        dc.SelectClipRect(DcRect{origin.x, 0, origin.x + half, kPlotHeight});
        dc.FillSolidRect(DcRect{0, 0, half, kPlotHeight}, plots[i]->backColor.value);
        plots[i]->Draw(dc, half, kPlotHeight, false);
    }
}

// Returns an empty string on success, else the reason for the failure. Both curves are
// dereferenced unchecked, so it may be called only for a result that has them; ParseArgs helps by
// tying --plot to --period.
std::string RenderPlot(const std::string& path, const AnalysisResult& result) {
    LinePlot spectrum = LogLogPlot(result.Curve("asd")->Pairs(), "Frequency (Hz)", "ASD (codes/rtHz)");
    LinePlot allan = LogLogPlot(result.Curve("adev")->Pairs(), "Tau (s)", "Allan Deviation (codes)");
    return WritePicture(path, kPlotWidth, kPlotHeight, Qt::white, "tz4870-cli analyze",
                        [&](DeviceContext& dc) { DrawPanels(dc, spectrum, allan); });
}

int Analyze(const std::vector<std::string>& argList, std::ostream& out, std::ostream& err) {
    Args args;
    if (!ParseArgs(argList, args, err)) return kExitUsage;
    // Checked before reading, so a refused output does not cost a pass over a long file.
    if (!args.plot.empty()) {
        if (const int refused = CheckOutput("analyze", args.plot, args.input, args.force, err))
            return refused;
    }

    NoiseAccumulator accumulator;
    std::vector<std::int32_t> held;
    // The limit is 0 without a period, because the held codes serve only the spectrum and the
    // Allan deviation. The accumulator gets its blocks either way, so the figures do not depend on
    // how much is held.
    if (!ReadDataFileCodesFor(
            "analyze", args.input, held, args.periodMs ? kMostHeld : 0,
            [&](std::span<const std::int32_t> block) { accumulator.Add(block); }, err))
        return kExitFile;
    // Stops here so that the figures are not asked of an empty accumulator; a file without samples
    // counts as a file error.
    if (accumulator.Count() == 0) {
        err << "tz4870-cli analyze: no samples in '" << args.input << "'\n";
        return kExitFile;
    }

    const Recording recording = Recording::FromHeader(args.input);
    NoiseScale scale;
    // Set before the volts per code, which are worked out from it: --bits thus changes both the
    // resolution figures and the voltage scale.
    scale.resolutionBits = args.bits.value_or(recording.board.resolutionBits);
    scale.voltsPerCode = DisplayModel{DisplayUnits::Volts, args.ref.value_or(recording.refVoltage),
                                      scale.resolutionBits, recording.board.spanFactor}
                             .Scale();
    if (args.periodMs) {
        // From milliseconds between samples to samples per second: a period of 2 ms gives 500 Hz.
        // Without a period the rate is left at its default.
        scale.sampleRateHz = 1000.0 / *args.periodMs;
        // True only when the record has more codes than could be held, 33554432 at most. The
        // message tells the user that the curves cover the start of the record while the figures
        // cover all of it.
        if (static_cast<std::int64_t>(held.size()) < accumulator.Count()) {
            err << "tz4870-cli analyze: spectrum and Allan deviation over the first " << held.size()
                << " samples\n";
        }
    }
    // Two sources go in: the accumulated figures of every code, and the held codes, which are
    // empty without a period.
    const AnalysisResult result =
        AnalyseNoise(accumulator.Figures(scale.resolutionBits), std::span<const std::int32_t>(held), scale);
    // Swapping with an empty vector gives the memory back, up to 128 MB, before the picture is
    // drawn; clear() would keep the capacity. `held` is empty from here on.
    std::vector<std::int32_t>().swap(held);

    if (!args.plot.empty()) {
        const std::string problem = RenderPlot(args.plot, result);
        if (!problem.empty()) {
            err << "tz4870-cli analyze: cannot write '" << args.plot << "': " << problem << '\n';
            return kExitFile;
        }
    }
    if (args.json) {
        PrintJson(result, out);
    } else {
        PrintText(result, out);
    }
    return kExitOk;
}

// Constructed during static initialisation, which puts the command in place before main runs. The
// help is fixed text, so the ranges, defaults and option names in it have to be kept in step with
// ParseArgs by hand.
const CliRegistration registration({
    "analyze",
    "noise figures, spectral density and Allan deviation of every code of a data file",
    "usage: tz4870-cli analyze FILE [--period MS] [--bits B] [--ref VOLTS] [--json]\n"
    "                          [--plot OUT.png|OUT.pdf [--force]]\n\n"
    "Reads every code of the data file FILE (the count and end-of-file rules of\n"
    "Load Data, without its 30000-sample window) and prints, as key: value lines:\n\n"
    "  count, mean, std (population, over N), min, max, peak_to_peak   in codes\n"
    "  peak_to_peak_6p6sigma        6.6 x std, the spread of 99.9 % of normal noise\n"
    "  effective_resolution_bits    B - log2(std)\n"
    "  noise_free_resolution_bits   B - log2(peak_to_peak), as measured: it falls\n"
    "                               as the record grows\n"
    "  noise_free_resolution_bits_6p6sigma   B - log2(6.6 x std), the figure\n"
    "                               datasheets quote, the same for any length\n"
    "  resolution_bits              B; no resolution is above B (a spread of\n"
    "                               one code or less gives B)\n"
    "  volts_per_code, mean_volts, std_volts, peak_to_peak_volts,\n"
    "  peak_to_peak_6p6sigma_volts\n\n"
    "Whole numbers keep every digit; other figures have the digits that read\n"
    "back as the same value. A figure of the spread needs two codes: with one,\n"
    "it is left out (null in JSON).\n\n"
    "With --period (the milliseconds between samples; a data file holds no\n"
    "times) also sample_rate_hz, the noise density (the mean of the power\n"
    "spectral density over its bins, as an amplitude: Welch, Hann window, 50 %\n"
    "overlap; white noise of std s reads s x sqrt(2/rate)) in codes/rtHz and\n"
    "nV/rtHz, and one 'adev: TAU_S VALUE' line per octave of the overlapping\n"
    "Allan deviation in codes.\n\n"
    "  --period MS      the measured interval between samples in milliseconds,\n"
    "                   0.001 to 3600000. A log's --period is the pause after\n"
    "                   each sample, so its samples come further apart: give the\n"
    "                   log's run time divided by its points\n"
    "  --bits B         converter resolution, 12 to 20 (default: the file's, else 12)\n"
    "  --ref VOLTS      reference voltage, 0 to 10.5 (default: the file's, else 4.096)\n"
    "  --json           one JSON object instead; with --period it adds \"asd\"\n"
    "                   ([frequency_hz, codes/rtHz] pairs), \"adev\" ([tau_s,\n"
    "                   codes] pairs) and \"adev_bounds\" ([tau_s, low, high]:\n"
    "                   the 68 % interval of each point for white noise)\n"
    "  --plot OUT       the spectrum and the Allan deviation side by side, on\n"
    "                   logarithmic axes, as PNG or PDF (1200x500); needs --period;\n"
    "                   written whole, an existing OUT replaced only with --force\n\n"
    "Exit status: 0 done; 2 usage; 8 FILE cannot be opened, is not a data file\n"
    "or holds no samples, or OUT could not be written.\n",
    Analyze,
});

}  // namespace

}  // namespace tz4870
