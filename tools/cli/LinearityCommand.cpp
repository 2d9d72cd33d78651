/*
 * Runs the code-density test on one data file. Linearity parses the arguments, refuses an unusable
 * plot name before the long read, and gathers the file's codes in a histogram. It then picks the
 * range to check, analyses the histogram, and passes the result with a drawing function to
 * FinishAnalysis, whose return value is the exit status. Bad arguments, unreadable files and
 * records that cannot give the figures end in different statuses.
 */
#include <optional>
#include <ostream>
#include <stdexcept>

#include "analysis/CodeDensity.h"
#include "analysis/LinearityResult.h"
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

// The picture is two panels stacked, so its height is twice the panel's: 1200 x 800. The same
// constants go to the output and to DrawStacked, which keeps both in step.
constexpr int kPlotWidth = 1200;
constexpr int kPanelHeight = 400;

struct Args {
    std::string input;
    CodeDensityOptions options;
    // Tells a window the user chose from the options' default, which decides whether the overdrive
    // check applies.
    bool windowGiven = false;
    AnalysisOutput output{"linearity", false, "", kPlotWidth, 2 * kPanelHeight};
    bool force = false;
};

// Reads LO:HI, or gives nothing when the colon, a number or the order is wrong. "-100:200" splits
// at position 4 into -100 and 200; "5:5" is a window of one code, and "200:100" is refused.
std::optional<std::pair<std::int32_t, std::int32_t>> ParseCodes(const std::string& text) {
    // The search starts at the second character, so ":5", with no LO, finds no colon. On an empty
    // text it finds nothing either, since find accepts a start past the end.
    const auto colon = text.find(':', 1);
    if (colon == std::string::npos) return std::nullopt;
    // Both ends must lie within 16777216 of zero, which keeps them well inside 32 bits.
    const auto lo = ParseWholeIn(text.substr(0, colon), -(1 << 24), 1 << 24);
    const auto hi = ParseWholeIn(text.substr(colon + 1), -(1 << 24), 1 << 24);
    if (!lo || !hi || *lo > *hi) return std::nullopt;
    return std::pair(*lo, *hi);
}

bool ParseArgs(const std::vector<std::string>& args, Args& parsed, std::ostream& err) {
    CliOptions options("linearity", " (see --help)", CliOptions::MissingValue::Check);
    options.NameUnknownOptions();
    options.Positional(parsed.input);
    options.Flag("--json", parsed.output.json);
    // The return type is spelled out because the lambda returns both a string literal and nullopt,
    // from which no common type can be deduced.
    options.Value("--input", [&parsed](const std::string& value) -> std::optional<std::string> {
        if (value == "sine") {
            parsed.options.input = CodeDensityOptions::Input::Sine;
        } else if (value == "ramp") {
            parsed.options.input = CodeDensityOptions::Input::Ramp;
        } else {
            return "--input needs sine or ramp (see --help)";
        }
        return std::nullopt;
    });
    // Each accepted word sets the enum directly; any other, in another case too, falls to the
    // message and leaves the line unchanged.
    options.Value("--line", [&parsed](const std::string& value) -> std::optional<std::string> {
        if (value == "best-fit") {
            parsed.options.line = CodeDensityOptions::Line::BestFit;
        } else if (value == "end-point") {
            parsed.options.line = CodeDensityOptions::Line::EndPoint;
        } else {
            return "--line needs best-fit or end-point (see --help)";
        }
        return std::nullopt;
    });
    options.Value("--codes", [&parsed](const std::string& value) {
        // Set before the value is parsed, which does no harm: a bad window makes Parse fail, and
        // the command stops before reading this flag.
        parsed.windowGiven = true;
        return CliOptions::Store(parsed.options.window, ParseCodes(value),
                                 "--codes needs LO:HI, two whole codes with LO at most HI (see --help)");
    });
    // Matters only together with --plot, the one file this command writes; without a plot it is
    // accepted and has no effect.
    AddForceOption(options, parsed.force);
    AddPlotOption(options, parsed.output.plot);
    if (!options.Parse(args, err)) return false;
    if (parsed.input.empty()) return options.Fail("no data file given", err);
    return true;
}

int Linearity(const std::vector<std::string>& argList, std::ostream& out, std::ostream& err) {
    Args args;
    if (!ParseArgs(argList, args, err)) return kExitUsage;
    if (!args.output.plot.empty()) {
        // Done before the codes are read, so a plot that would be refused does not cost a pass
        // through the whole file. The nonzero result is the exit status.
        if (const int refused = CheckOutput("linearity", args.output.plot, args.input, args.force, err))
            return refused;
    }
    CodeHistogram histogram;
    try {
        // Fills the histogram block by block. On false the command returns the file status without
        // a message of its own, as the reader was given err for that.
        if (!ReadDataFileCodesFor(
                "linearity", args.input, [&](std::span<const std::int32_t> block) { histogram.Add(block); },
                err))
            return kExitFile;
        // The whole range must be overdriven; a window of codes needs only
        // to lie inside the codes hit.
        if (!args.windowGiven)
            args.options.range = ConverterCodeRange(Recording::FromHeader(args.input).board.resolutionBits);
        const AnalysisResult result = LinearityResult(AnalyseCodeDensity(histogram, args.options));
        // Captures the result by reference, so it must be called while result is in scope, as it
        // is inside FinishAnalysis. Both curves are dereferenced unchecked: LinearityResult has to
        // provide them under exactly the names "dnl" and "inl".
        const auto draw = [&result](DeviceContext& dc) {
            LinePlot dnl = XYPlot(result.Curve("dnl")->Pairs(), "Code", "DNL (LSB)");
            LinePlot inl = XYPlot(result.Curve("inl")->Pairs(), "Code", "INL (LSB)");
            // The order of the list is the order of the panels, DNL above INL as the help
            // promises.
            DrawStacked(dc, {&dnl, &inl}, kPlotWidth, kPanelHeight);
        };
        return FinishAnalysis(args.output, result, draw, out, err);
    } catch (const std::invalid_argument& error) {
        err << "tz4870-cli linearity: " << error.what() << '\n';
        return kExitData;
    }
}

// Registers the command during static initialisation. The help repeats facts set in the code
// above, such as the 1200x800 picture and the option words, so change them together.
const CliRegistration registration({
    "linearity",
    "DNL and INL of a data file by the code-density (histogram) test",
    "usage: tz4870-cli linearity FILE [--input sine|ramp] [--codes LO:HI]\n"
    "                            [--line best-fit|end-point] [--json]\n"
    "                            [--plot OUT.png|OUT.pdf [--force]]\n\n"
    "Reads every code of the data file FILE, recorded with a sine or a ramp\n"
    "(triangle) at the input that overdrives both ends of the converter's range,\n"
    "and finds each code's transition levels from the cumulative histogram (the\n"
    "arcsine distribution of a sine, the flat one of a ramp). The first and last\n"
    "codes hit take the input's tails and are left out. Prints, as key: value lines:\n\n"
    "  input, samples\n"
    "  codes                the first and last code analysed\n"
    "  dnl_min, dnl_max     differential nonlinearity, LSB: each code's width\n"
    "                       over the mean width, less 1 (-1: a missing code)\n"
    "  inl_min, inl_max     integral nonlinearity, LSB: each code's lower\n"
    "                       transition away from the line\n"
    "  missing_codes        the codes never hit (the first 20, and how many)\n"
    "  hits_per_code        the mean hits of the codes analysed\n"
    "  beta_lsb_99          the DNL's 99 % confidence half-width the record gives\n"
    "                       where the input hits codes least\n\n"
    "  --input sine|ramp    what fed the converter (default sine)\n"
    "  --codes LO:HI        analyse only these codes, e.g. around mid-scale; they\n"
    "                       must lie inside the codes hit, and the input need not\n"
    "                       then overdrive the range\n"
    "  --line best-fit|end-point\n"
    "                       the INL's line: least squares through every transition\n"
    "                       (default), or through the first and last\n"
    "  --json               one JSON object instead, adding \"dnl\" and \"inl\" as\n"
    "                       [code, lsb] pairs\n"
    "  --plot OUT           DNL above INL against the code, as PNG or PDF\n"
    "                       (1200x800); written whole, an existing OUT replaced\n"
    "                       only with --force\n\n"
    "Exit status: 0 done; 2 usage; 8 FILE cannot be opened or is not a data file,\n"
    "or OUT could not be written; 9 the record cannot give the figures (too few\n"
    "codes hit, the range not overdriven, --codes outside the codes hit).\n",
    Linearity,
});

}  // namespace

}  // namespace tz4870
