/*
 * Analyses a recorded sine and reports its figures, with a picture of the spectrum on request.
 * ParseArgs fills an Args; Sine then checks the picture's path, reads the codes, takes their
 * resolution from the file's header, runs the analysis and passes the result with a drawing
 * callback to FinishAnalysis. The codes are released before that last step, which works from the
 * result alone.
 */
#include <optional>
#include <ostream>
#include <stdexcept>

#include "analysis/SineAnalysisResult.h"
#include "plot/XYPlot.h"
#include "session/CaptureSession.h"
#include "tools/cli/AnalysisOutput.h"
#include "tools/cli/CliCommand.h"
#include "tools/cli/CliDriver.h"
#include "tools/cli/CliOptions.h"
#include "tools/cli/CommonOptions.h"
#include "tools/cli/PictureFile.h"

namespace tz4870 {

namespace {

// The size goes both into the output settings and into the drawing, and the help text names it as
// 1200x500, so all of them must stay equal.
constexpr int kPlotWidth = 1200;
constexpr int kPlotHeight = 500;
// Held as 32-bit codes with the spectrum's work beside them, at most twice
// their size: 2^25 samples take 384 MB at the most. Longer records are
// analysed over their first 2^25 samples.
constexpr std::size_t kMostHeld = std::size_t{1} << 25;

// The period stays empty when it is not given, so that the report can tell frequencies in hertz
// from cycles per sample.
struct Args {
    std::string input;
    std::optional<double> periodMs;
    SineOptions options;
    AnalysisOutput output{"sine", false, "", kPlotWidth, kPlotHeight};
    bool force = false;
};

// Returns false on a usage error, and Sine then ends with the usage status.
bool ParseArgs(const std::vector<std::string>& args, Args& parsed, std::ostream& err) {
    CliOptions options("sine", " (see --help)", CliOptions::MissingValue::Check);
    options.NameUnknownOptions();
    options.Positional(parsed.input);
    options.Flag("--json", parsed.output.json);
    AddPeriodOption(options, parsed.periodMs);
    // The return type is spelled out because the branches return a string literal and nullopt,
    // from which the compiler could not deduce one type.
    options.Value("--window", [&parsed](const std::string& value) -> std::optional<std::string> {
        if (value == "bh7") {
            parsed.options.window = SineOptions::Window::BlackmanHarris7;
        } else if (value == "rect") {
            parsed.options.window = SineOptions::Window::Rectangular;
        } else if (value == "hann") {
            parsed.options.window = SineOptions::Window::Hann;
        } else {
            return "--window needs bh7, rect or hann (see --help)";
        }
        return std::nullopt;
    });
    // Starts at 2 because harmonic 1 is the fundamental itself.
    options.Value("--harmonics", [&parsed](const std::string& value) {
        return CliOptions::Store(parsed.options.highestHarmonic, ParseWholeIn(value, 2, 100),
                                 "--harmonics needs a whole number from 2 to 100 (see --help)");
    });
    AddForceOption(options, parsed.force);
    AddPlotOption(options, parsed.output.plot);
    if (!options.Parse(args, err)) return false;
    if (parsed.input.empty()) return options.Fail("no data file given", err);
    return true;
}

int Sine(const std::vector<std::string>& argList, std::ostream& out, std::ostream& err) {
    Args args;
    if (!ParseArgs(argList, args, err)) return kExitUsage;
    // Done before the codes are read, so that a refused picture path costs no long analysis. A
    // result other than zero is the exit status to return.
    if (!args.output.plot.empty()) {
        if (const int refused = CheckOutput("sine", args.output.plot, args.input, args.force, err))
            return refused;
    }
    std::vector<std::int32_t> codes;
    // At most kMostHeld codes are kept, while present counts what the file holds. For a file of
    // 40000000 codes the notice below says that the first 33554432 are analysed; it goes to err
    // and so stays out of the JSON.
    const auto count = ReadDataFileCodesFor("sine", args.input, codes, kMostHeld, nullptr, err);
    if (!count) return kExitFile;
    if (static_cast<std::size_t>(count->present) > codes.size()) {
        err << "tz4870-cli sine: analysing the first " << codes.size() << " samples\n";
    }
    args.options.bits = Recording::FromHeader(args.input).board.resolutionBits;
    SineResult sine;
    try {
        // Milliseconds become seconds. Without a period 1000 ms stands in, one second per sample,
        // so frequencies come out in cycles per sample: a sine of 50 samples per cycle gives 0.02,
        // and with a period of 2 ms it gives 10 Hz. The empty first member means that there are no
        // times of single samples.
        sine = AnalyseSine(codes, SampleTimes{{}, args.periodMs.value_or(1000.0) / 1000.0}, args.options);
    } catch (const std::invalid_argument& error) {
        // The file was readable but gives no figures, which has its own exit status, apart from
        // that of a file error.
        err << "tz4870-cli sine: " << error.what() << '\n';
        return kExitData;
    }
    // Swapping with an empty vector gives the memory back, up to 128 MB, before the picture is
    // drawn; clear would keep the capacity.
    std::vector<std::int32_t>().swap(codes);
    // Holds the result by reference, so it may only be called while Sine is running. The plot is a
    // local that DrawStacked gets by pointer, and it lasts until that call returns.
    const auto draw = [&sine](DeviceContext& dc) {
        LinePlot spectrum = XYPlot(sine.spectrum, "Frequency (Hz)", "dB below the fundamental", 20.0);
        DrawStacked(dc, {&spectrum}, kPlotWidth, kPlotHeight);
    };
    return FinishAnalysis(args.output, SineAnalysisResult(sine, args.periodMs.has_value()), draw, out, err);
}

// Registers the command during static initialisation. The help repeats values set above, such as
// 33554432 for kMostHeld and 2 to 100 for the harmonics, and must be changed with them.
const CliRegistration registration({
    "sine",
    "SNR, THD, SINAD, SFDR and ENOB of a data file recorded with a sine at the input",
    "usage: tz4870-cli sine FILE [--period MS] [--window bh7|rect|hann] [--harmonics N]\n"
    "                       [--json] [--plot OUT.png|OUT.pdf [--force]]\n\n"
    "Reads the codes of the data file FILE (the first 33554432 of a longer one),\n"
    "fits a sine to them (four parameters: frequency, amplitude, offset, phase)\n"
    "and takes the spectrum of the whole record through a window. Prints, as\n"
    "key: value lines:\n\n"
    "  frequency_hz, amplitude_codes, offset_codes   of the fitted sine\n"
    "  snr_db         fundamental over the noise (all but DC and the harmonics)\n"
    "  thd_db         harmonics 2 to N, folded into the first Nyquist zone, over\n"
    "                 the fundamental (negative)\n"
    "  sinad_db       fundamental over noise and harmonics\n"
    "  sfdr_db        fundamental over the largest other tone or bin\n"
    "  enob_bits      (SINAD - 1.76) / 6.02\n"
    "  enob_fs_bits   the same had the sine filled the file's range\n"
    "  fit_sinad_db, fit_enob_bits   from the fit's residual instead\n"
    "  noise_floor_db the mean noise of one spectrum bin, dB below the fundamental\n"
    "  jitter_limit_db  the SNR that sample-time jitter allows (only with the\n"
    "                 samples' own times, which a data file does not hold)\n"
    "  harmonic: ORDER FREQUENCY_HZ DBC   one line each\n"
    "  warning: TEXT  when the figures may mislead: the record is not coherent\n"
    "                 and the window lets the tone leak, or the tone sits on a\n"
    "                 simple fraction of the sample rate\n\n"
    "  --period MS      sample period in milliseconds (above 0); without it the\n"
    "                   frequencies are in cycles per sample\n"
    "  --window W       bh7 (7-term Blackman-Harris, default), rect (for a\n"
    "                   record with a whole number of cycles) or hann\n"
    "  --harmonics N    the highest harmonic in THD, 2 to 100 (default 9)\n"
    "  --json           one JSON object instead (jitter_limit_db null without\n"
    "                   times; harmonics as [order, frequency_hz, dbc]; warnings)\n"
    "  --plot OUT       the spectrum, dB below the fundamental, as PNG or PDF\n"
    "                   (1200x500); written whole, an existing OUT replaced\n"
    "                   only with --force\n\n"
    "Exit status: 0 done; 2 usage; 8 FILE cannot be opened or is not a data file,\n"
    "or OUT could not be written; 9 the record gives no figures (fewer than 256\n"
    "samples, constant, no tone above the noise).\n",
    Sine,
});

}  // namespace

}  // namespace tz4870
