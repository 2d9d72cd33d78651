/*
 * Turns a data file into one picture of its line plot beside its histogram. The arguments and the
 * output path are checked before the samples are loaded; the file's header then fills in the
 * resolution and reference voltage that the options left open. Both plots get their samples with
 * an offset subtracted, and WritePicture calls back into DrawPanels to place them on the canvas. A
 * failure returns at once with its exit status, and the output path is printed only after the
 * write succeeded.
 */
#include <optional>
#include <ostream>

#include "acquisition/SampleWindow.h"
#include "display/DisplayModel.h"
#include "platform/draw/QtDeviceContext.h"
#include "platform/text/NumberText.h"
#include "plot/HistogramPlot.h"
#include "plot/LinePlot.h"
#include "session/CaptureSession.h"
#include "tools/cli/CliCommand.h"
#include "tools/cli/CliDriver.h"
#include "tools/cli/CliOptions.h"
#include "tools/cli/CommonOptions.h"
#include "tools/cli/PictureFile.h"

namespace tz4870 {

namespace {

// Limits width and height alike; the --size message repeats the number and must change with it.
constexpr int kMostPixels = 20000;

// The defaults stand for options not given. An empty optional means the value comes from the data:
// `ref` and `bits` from the file's header, `center` from the DC code.
struct Args {
    std::string input;
    std::string output;
    int width = 1200;
    int height = 500;
    bool fullscale = false;
    bool points = false;
    std::int32_t binWidth = 1;
    std::optional<std::int32_t> center;
    DisplayUnits units = DisplayUnits::Volts;
    std::optional<double> ref;
    std::optional<std::int32_t> bits;
    bool light = false;
    bool force = false;
};

// False after telling `err` what is wrong with the arguments.
bool ParseArgs(const std::vector<std::string>& args, Args& parsed, std::ostream& err) {
    CliOptions options("plot", " (see --help)", CliOptions::MissingValue::Check);
    options.NameUnknownOptions();
    options.Positional(parsed.input);
    options.Flag("--fullscale", parsed.fullscale);
    options.Flag("--points", parsed.points);
    options.Flag("--light", parsed.light);
    AddOutputOption(options, parsed.output);
    AddForceOption(options, parsed.force);
    // Given "1600x600", the split at the first x yields 1600 and 600, stored only when both are in
    // range, so a bad size leaves the defaults alone. A returned text is the complaint; an empty
    // optional accepts the value.
    options.Value("--size", [&parsed](const std::string& size) {
        const auto x = size.find('x');
        const auto w =
            x == std::string::npos ? std::nullopt : ParseWholeIn(size.substr(0, x), 200, kMostPixels);
        const auto h =
            x == std::string::npos ? std::nullopt : ParseWholeIn(size.substr(x + 1), 100, kMostPixels);
        if (!w || !h)
            return std::optional<std::string>(
                "--size needs WIDTHxHEIGHT, from 200x100 to 20000x20000 (see --help)");
        parsed.width = *w;
        parsed.height = *h;
        return std::optional<std::string>();
    });
    AddBinWidthOption(options, parsed.binWidth);
    AddCenterOption(options, parsed.center);
    AddUnitsOption(options, parsed.units);
    AddRefOption(options, parsed.ref);
    AddBitsOption(options, parsed.bits);
    if (!options.Parse(args, err)) return false;
    if (parsed.input.empty()) return options.Fail("no data file given", err);
    if (parsed.output.empty()) return options.Fail("no output file given (-o OUT)", err);
    // WritePicture takes any name other than .pdf as PNG, so a wrong extension has to be refused
    // here.
    if (!IsPictureName(parsed.output)) {
        return options.Fail("the output name must end in .png or .pdf", err);
    }
    return true;
}

// Both panels of the main window, each in its own half as its own window
// would be: clipped to it and filled with the background first.
void DrawPanels(DeviceContext& dc, int width, int height, LinePlot& line, HistogramPlot& histogram) {
    // An odd width leaves its last column to neither half: 1201 gives two halves of 600, and the
    // column left over keeps the background that WritePicture filled in.
    const int half = width / 2;
    Plot* plots[] = {&line, &histogram};
    for (int i = 0; i < 2; ++i) {
        const DcPoint origin{i * half, 0};
        dc.SetViewportOrigin(origin);
        // The clip is in picture coordinates and so includes the origin; the fill and the plot's
        // own drawing are relative to it.
        dc.SelectClipRect(DcRect{origin.x, 0, origin.x + half, height});
        dc.FillSolidRect(DcRect{0, 0, half, height}, plots[i]->backColor.value);
        plots[i]->Draw(dc, half, height, false);
    }
}

int PlotFile(const std::vector<std::string>& argList, std::ostream& out, std::ostream& err) {
    Args args;
    if (!ParseArgs(argList, args, err)) return kExitUsage;
    // Comes before loading, so a refused output costs no reading of samples. Any status other than
    // 0 is a refusal.
    if (const int refused = CheckOutput("plot", args.output, args.input, args.force, err)) return refused;

    SampleWindow window;
    if (!LoadDataFileFor("plot", args.input, window, err)) return kExitFile;

    const Recording recording = Recording::FromHeader(args.input);
    // An option wins over the header. The span has no option and always comes from the recording.
    const std::int32_t bits = args.bits.value_or(recording.board.resolutionBits);
    const double ref = args.ref.value_or(recording.refVoltage);
    const double span = recording.board.spanFactor;

    // Fed as the status update feeds the panels: the line plot with the
    // deviation from the rounded DC value unless full scale, the histogram
    // around the DC code unless a centre is given.
    const std::vector<std::int32_t> codes = window.CopySamples();
    // The mean is rounded once, and both the line plot's offset and the histogram's default centre
    // come from that code, so by default the two panels share their zero.
    const double mean = window.Mean();
    const std::int32_t dc = DisplayModel::DcCode(mean);
    const double centre = DisplayModel::HistogramCentre(dc, args.center);
    const DisplayModel model{args.units, ref, bits, span};

    LinePlot line;
    HistogramPlot histogram;
    const Color back = args.light ? Color(192, 192, 192) : Color(0, 0, 0);
    const Color axes = args.light ? Color(0, 0, 0) : Color(128, 128, 128);
    const Color data = args.light ? Color(0, 32, 96) : Color(0, 255, 255);
    for (Plot* plot : std::initializer_list<Plot*>{&line, &histogram}) {
        plot->backColor = back;
        plot->axesColor = axes;
        plot->plotColor = data;
        plot->printColor = Color(0, 32, 96);
    }
    // The x axis spans the window as Load Data leaves it, so that every
    // sample of the file shows.
    line.windowLength = window.Capacity();
    line.xTitle = "Samples";
    line.yTitle = model.UnitName();
    line.volts = model.InVolts();
    line.scale = model.Scale();
    line.drawPoints = args.points;
    line.fullscale = args.fullscale;
    // With a DC code of 2048 a sample of 2050 is passed as 2; full scale subtracts 0 and so passes
    // 2050 itself.
    line.SetSamples(SubtractDc(codes, args.fullscale ? 0 : dc));

    histogram.xTitle = "ADC Counts";
    histogram.yTitle = "Samples";
    histogram.binWidth = args.binWidth;
    // The centre is subtracted in full scale too: with --center 2000 a sample of 2050 falls at 50,
    // whatever the line plot shows.
    histogram.SetData(SubtractDc(codes, centre));

    // The lambda refers to locals, which works because WritePicture calls it before returning. Its
    // `dc` is the device context and hides the DC code of the same name.
    const std::string problem = WritePicture(
        args.output, args.width, args.height,
        QColor(RedOf(line.backColor.value), GreenOf(line.backColor.value), BlueOf(line.backColor.value)),
        "tz4870-cli plot",
        [&](DeviceContext& dc) { DrawPanels(dc, args.width, args.height, line, histogram); });
    if (!problem.empty()) {
        err << "tz4870-cli plot: cannot write '" << args.output << "': " << problem << '\n';
        return kExitFile;
    }
    out << args.output << '\n';
    return kExitOk;
}

// Registers PlotFile at static initialisation. The help text repeats defaults and limits set
// above, such as 1200x500, and has to follow when they change.
const CliRegistration registration({
    "plot",
    "draw the line plot and the histogram of a data file to PNG or PDF",
    "usage: tz4870-cli plot FILE -o OUT [--size WxH] [--fullscale] [--points]\n"
    "                       [--bin-width N] [--center C] [--units volts|counts|ppm]\n"
    "                       [--ref VOLTS] [--bits B] [--light] [--force]\n\n"
    "Loads the samples of the data file FILE as File > Load Data does and draws\n"
    "the two panels of the main window side by side, each half the width: the\n"
    "line plot of the samples and their histogram. OUT ending in .png gives an\n"
    "image, .pdf a one-page vector PDF of the same size at 96 pixels per inch.\n\n"
    "  --size WxH       picture size in pixels (default 1200x500)\n"
    "  --fullscale      line plot of the raw codes (default: deviation from the\n"
    "                   rounded DC value)\n"
    "  --points         one pixel per sample instead of a joined trace\n"
    "  --bin-width N    histogram bin width in codes, 1 to 1048576 (default 1)\n"
    "  --center C       histogram centre code, -1048576 to 1048576 (default: the DC\n"
    "                   code)\n"
    "  --units U        line plot labels in volts (default), counts or ppm\n"
    "  --ref VOLTS      reference voltage, 0 to 10.5 (default: the file's, else 4.096)\n"
    "  --bits B         converter resolution, 12 to 20 (default: the file's, else 12)\n"
    "  --light          the Light colour scheme (default: the Default scheme)\n\n"
    "The line plot spans the whole window as Load Data leaves it: 1000 samples,\n"
    "or the file's count when larger (at most the last 30000). Volts per code\n"
    "follow the file's header, its input span included.\n\n"
    "OUT appears only when it is complete; an existing one is replaced only with\n"
    "-f/--force, and never when it is FILE itself.\n\n"
    "Exit status: 0 written; 2 usage or OUT is FILE; 8 FILE unreadable or not a\n"
    "data file, or OUT exists (without --force) or could not be written.\n",
    PlotFile,
});

}  // namespace

}  // namespace tz4870
