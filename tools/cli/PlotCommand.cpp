#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>
#include <optional>
#include <ostream>

#include "session/CaptureSession.h"
#include "acquisition/SampleWindow.h"
#include "display/DisplayModel.h"
#include "platform/draw/QtDeviceContext.h"
#include "platform/text/NumberText.h"
#include "plot/HistogramPlot.h"
#include "plot/LinePlot.h"
#include "tools/cli/CliCommand.h"
#include "tools/cli/CliDriver.h"
#include "tools/cli/CliOptions.h"
#include "tools/cli/CommonOptions.h"

namespace tz4870 {

namespace {

// The pictures are laid out for a screen of 96 pixels per inch whatever the
// display (if any) reports, so a render is the same on every machine.
constexpr int kDotsPerMeter96 = 3780;
constexpr int kMostPixels = 20000;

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
};

bool EndsWith(std::string text, const std::string& suffix) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// False after telling `err` what is wrong with the arguments.
bool ParseArgs(const std::vector<std::string>& args, Args& parsed, std::ostream& err) {
    CliOptions options("plot", " (see --help)", CliOptions::MissingValue::Check);
    options.NameUnknownOptions();
    options.Positional(parsed.input);
    options.Flag("--fullscale", parsed.fullscale);
    options.Flag("--points", parsed.points);
    options.Flag("--light", parsed.light);
    AddOutputOption(options, parsed.output);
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
    if (!EndsWith(parsed.output, ".png") && !EndsWith(parsed.output, ".pdf")) {
        return options.Fail("the output name must end in .png or .pdf", err);
    }
    return true;
}

// Both panels of the main window, each in its own half as its own window
// would be: clipped to it and filled with the background first.
void DrawPanels(DeviceContext& dc, int width, int height, LinePlot& line, HistogramPlot& histogram) {
    const int half = width / 2;
    Plot* plots[] = {&line, &histogram};
    for (int i = 0; i < 2; ++i) {
        const DcPoint origin{i * half, 0};
        dc.SetViewportOrigin(origin);
        dc.SelectClipRect(DcRect{origin.x, 0, origin.x + half, height});
        dc.FillSolidRect(DcRect{0, 0, half, height}, plots[i]->backColor.value);
        plots[i]->Draw(dc, half, height, false);
    }
}

bool RenderPng(const std::string& path, int width, int height, LinePlot& line, HistogramPlot& histogram) {
    QImage image(width, height, QImage::Format_RGB32);
    image.setDotsPerMeterX(kDotsPerMeter96);
    image.setDotsPerMeterY(kDotsPerMeter96);
    image.fill(
        QColor(RedOf(line.backColor.value), GreenOf(line.backColor.value), BlueOf(line.backColor.value)));
    {
        QPainter painter(&image);
        QtDeviceContext dc(painter);
        DrawPanels(dc, width, height, line, histogram);
    }
    return image.save(QString::fromStdString(path), "PNG");
}

bool RenderPdf(const std::string& path, int width, int height, LinePlot& line, HistogramPlot& histogram) {
    QPdfWriter writer(QString::fromStdString(path));
    writer.setResolution(96);
    writer.setCreator(QStringLiteral("tz4870-cli plot"));
    // One page exactly the size of the picture at 96 pixels per inch.
    writer.setPageLayout(
        QPageLayout(QPageSize(QSizeF(width * 72.0 / 96.0, height * 72.0 / 96.0), QPageSize::Point),
                    QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(&writer)) return false;
    {
        QtDeviceContext dc(painter);
        DrawPanels(dc, width, height, line, histogram);
    }
    return painter.end();
}

int PlotFile(const std::vector<std::string>& argList, std::ostream& out, std::ostream& err) {
    Args args;
    if (!ParseArgs(argList, args, err)) return kExitUsage;

    SampleWindow window;
    if (!LoadDataFileFor("plot", args.input, window, err)) return kExitFile;

    const Recording recording = Recording::FromHeader(args.input);
    const std::int32_t bits = args.bits.value_or(recording.board.resolutionBits);
    const double ref = args.ref.value_or(recording.refVoltage);
    const double span = recording.board.spanFactor;

    // Fed as the status update feeds the panels: the line plot with the
    // deviation from the rounded DC value unless full scale, the histogram
    // around the DC code unless a centre is given.
    const std::vector<double> samples = window.CopySamples();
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
    std::vector<double> lineData = samples;
    if (!args.fullscale) {
        for (double& s : lineData) s -= dc;
    }
    line.SetData(lineData);

    histogram.xTitle = "ADC Counts";
    histogram.yTitle = "Samples";
    histogram.binWidth = args.binWidth;
    std::vector<double> histogramData = samples;
    for (double& s : histogramData) s -= centre;
    histogram.SetData(histogramData);

    EnsureGuiApplication();
    const bool pdf = EndsWith(args.output, ".pdf");
    const bool written = pdf ? RenderPdf(args.output, args.width, args.height, line, histogram)
                             : RenderPng(args.output, args.width, args.height, line, histogram);
    if (!written) {
        err << "tz4870-cli plot: cannot write '" << args.output << "'\n";
        return kExitFile;
    }
    out << args.output << '\n';
    return kExitOk;
}

const CliRegistration registration({
    "plot",
    "draw the line plot and the histogram of a data file to PNG or PDF",
    "usage: tz4870-cli plot FILE -o OUT [--size WxH] [--fullscale] [--points]\n"
    "                       [--bin-width N] [--center C] [--units volts|counts|ppm]\n"
    "                       [--ref VOLTS] [--bits B] [--light]\n\n"
    "Loads the samples of the data file FILE as File > Load Data does and draws\n"
    "the two panels of the main window side by side, each half the width: the\n"
    "line plot of the samples and their histogram. OUT ending in .png gives an\n"
    "image, .pdf a one-page vector PDF of the same size at 96 pixels per inch.\n\n"
    "  --size WxH       picture size in pixels (default 1200x500)\n"
    "  --fullscale      line plot of the raw codes (default: deviation from the\n"
    "                   rounded DC value)\n"
    "  --points         one pixel per sample instead of a joined trace\n"
    "  --bin-width N    histogram bin width in codes, 1 to 16384 (default 1)\n"
    "  --center C       histogram centre code, -16384 to 16384 (default: the DC code)\n"
    "  --units U        line plot labels in volts (default), counts or ppm\n"
    "  --ref VOLTS      reference voltage, 0 to 10.5 (default: the file's, else 4.096)\n"
    "  --bits B         converter resolution, 12 to 20 (default: the file's, else 12)\n"
    "  --light          the Light colour scheme (default: the Default scheme)\n\n"
    "The line plot spans the whole window as Load Data leaves it: 1000 samples,\n"
    "or the file's count when larger (at most the last 30000). Volts per code\n"
    "follow the file's header, its input span included.\n\n"
    "Exit status: 0 written; 2 usage; 8 FILE unreadable or not a data file, or\n"
    "OUT could not be written.\n",
    PlotFile,
});

}  // namespace

}  // namespace tz4870
