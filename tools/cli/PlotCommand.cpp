#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>
#include <charconv>
#include <cmath>
#include <fstream>
#include <optional>
#include <ostream>

#include "acquisition/PartCoding.h"
#include "acquisition/SampleWindow.h"
#include "datafiles/DataFileError.h"
#include "datafiles/DataFileFormatError.h"
#include "datafiles/DataFileReader.h"
#include "platform/draw/QtDeviceContext.h"
#include "plot/HistogramPlot.h"
#include "plot/LinePlot.h"
#include "tools/cli/CliCommand.h"
#include "tools/cli/CliDriver.h"

namespace {

constexpr int kExitFile = 8;
// The pictures are laid out for a screen of 96 pixels per inch whatever the
// display (if any) reports, so a render is the same on every machine.
constexpr int kDotsPerMeter96 = 3780;
constexpr int kMostPixels = 20000;

enum class Units { Volts, Counts, Ppm };

struct Args {
    std::string input;
    std::string output;
    int width = 1200;
    int height = 500;
    bool fullscale = false;
    bool points = false;
    std::int32_t binWidth = 1;
    std::optional<std::int32_t> center;
    Units units = Units::Volts;
    std::optional<double> ref;
    std::optional<std::int32_t> bits;
    bool light = false;
};

std::optional<long long> ParseWhole(const std::string& text) {
    long long value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<double> ParseNumber(const std::string& text) {
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

bool EndsWith(std::string text, const std::string& suffix) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::optional<Args> ParseArgs(const std::vector<std::string>& args, std::ostream& err) {
    Args parsed;
    auto fail = [&err](const std::string& message) -> std::optional<Args> {
        err << "tz4870-cli plot: " << message << " (see --help)\n";
        return std::nullopt;
    };
    auto whole = [](const std::string& text, long long lo, long long hi) -> std::optional<std::int32_t> {
        const auto value = ParseWhole(text);
        if (!value || *value < lo || *value > hi) return std::nullopt;
        return static_cast<std::int32_t>(*value);
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        auto next = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size()) return std::nullopt;
            return args[++i];
        };
        if (option == "--fullscale") {
            parsed.fullscale = true;
        } else if (option == "--points") {
            parsed.points = true;
        } else if (option == "--light") {
            parsed.light = true;
        } else if (option == "-o" || option == "--output") {
            const auto v = next();
            if (!v || v->empty()) return fail("-o needs a file name");
            parsed.output = *v;
        } else if (option == "--size") {
            const auto v = next().value_or("");
            const auto x = v.find('x');
            const auto w = x == std::string::npos ? std::nullopt : whole(v.substr(0, x), 200, kMostPixels);
            const auto h = x == std::string::npos ? std::nullopt : whole(v.substr(x + 1), 100, kMostPixels);
            if (!w || !h) return fail("--size needs WIDTHxHEIGHT, from 200x100 to 20000x20000");
            parsed.width = *w;
            parsed.height = *h;
        } else if (option == "--bin-width") {
            const auto v = next();
            const auto width = v ? whole(*v, 1, 16384) : std::nullopt;
            if (!width) return fail("--bin-width needs a number of codes from 1 to 16384");
            parsed.binWidth = *width;
        } else if (option == "--center") {
            const auto v = next();
            if (!v || !(parsed.center = whole(*v, -16384, 16384))) {
                return fail("--center needs a code from -16384 to 16384");
            }
        } else if (option == "--units") {
            const auto v = next().value_or("");
            if (v == "volts") {
                parsed.units = Units::Volts;
            } else if (v == "counts") {
                parsed.units = Units::Counts;
            } else if (v == "ppm") {
                parsed.units = Units::Ppm;
            } else {
                return fail("--units needs volts, counts or ppm");
            }
        } else if (option == "--ref") {
            const auto v = next();
            const auto ref = v ? ParseNumber(*v) : std::nullopt;
            if (!ref || *ref < 0 || *ref > 10.5) return fail("--ref needs a voltage from 0 to 10.5");
            parsed.ref = *ref;
        } else if (option == "--bits") {
            const auto v = next();
            if (!v || !(parsed.bits = whole(*v, 12, 20)))
                return fail("--bits needs a resolution from 12 to 20");
        } else if (!option.empty() && option[0] == '-') {
            return fail("unknown option '" + option + "'");
        } else if (parsed.input.empty()) {
            parsed.input = option;
        } else {
            return fail("unexpected argument '" + option + "'");
        }
    }
    if (parsed.input.empty()) return fail("no data file given");
    if (parsed.output.empty()) return fail("no output file given (-o OUT)");
    if (!EndsWith(parsed.output, ".png") && !EndsWith(parsed.output, ".pdf")) {
        return fail("the output name must end in .png or .pdf");
    }
    return parsed;
}

// What the file's header says about the converter, for the options the user
// did not give: line 1 the part name, line 2 "ADC,<full-scale codes>,
// <reference>,<volts per code>,0.0". Load Data itself reads none of it.
struct HeaderHints {
    std::optional<std::int32_t> bits;
    std::optional<double> ref;
    std::optional<double> spanFactor;
};

std::vector<std::string> SplitFields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ',') ++i;
        const std::size_t end = std::min(line.find(',', i), line.size());
        if (end > i) fields.push_back(line.substr(i, end - i));
        i = end;
    }
    return fields;
}

HeaderHints ReadHeaderHints(const std::string& path) {
    HeaderHints hints;
    std::ifstream in(path, std::ios::binary);
    std::string first;
    std::string second;
    if (!std::getline(in, first) || !std::getline(in, second)) return hints;
    for (std::string* line : {&first, &second}) {
        if (!line->empty() && line->back() == '\r') line->pop_back();
    }
    const auto names = SplitFields(first);
    const std::wstring partName =
        names.size() >= 2 ? QString::fromStdString(names[0]).toStdWString() : std::wstring();
    const auto coding = PartCoding::For(partName, L"");
    const auto fields = SplitFields(second);
    if (fields.size() >= 4 && fields[0] == "ADC") {
        const auto codes = ParseWhole(fields[1]);
        const auto ref = ParseNumber(fields[2]);
        const auto codeSize = ParseNumber(fields[3]);
        if (codes && *codes >= 4096 && *codes <= (1 << 20) && (*codes & (*codes - 1)) == 0) {
            hints.bits = static_cast<std::int32_t>(std::lround(std::log2(static_cast<double>(*codes))));
        }
        if (ref && *ref > 0 && *ref <= 10.5) hints.ref = *ref;
        // Every input span of the family is a whole number; the header's six
        // significant digits are rounded back to it.
        if (codes && ref && codeSize && *ref > 0 && *codeSize > 0) {
            const double span = std::round(*codeSize * static_cast<double>(*codes) / *ref);
            if (span >= 1 && span <= 16) hints.spanFactor = span;
        }
    }
    if (!hints.bits && coding) hints.bits = coding->resolutionBits;
    if (!hints.spanFactor && coding) hints.spanFactor = coding->spanFactor;
    return hints;
}

void EnsureGuiApplication() {
    if (QCoreApplication::instance()) return;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "tz4870-cli";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* application = new QGuiApplication(argc, argv);
    (void)application;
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
    const auto args = ParseArgs(argList, err);
    if (!args) return kExitUsage;

    SampleWindow window;
    try {
        LoadDataFile(args->input, window);
    } catch (const DataFileFormatError&) {
        err << "tz4870-cli plot: '" << args->input << "' is not a data file\n";
        return kExitFile;
    } catch (const DataFileError& error) {
        err << "tz4870-cli plot: " << error.what() << '\n';
        return kExitFile;
    }

    const HeaderHints hints = ReadHeaderHints(args->input);
    const std::int32_t bits = args->bits.value_or(hints.bits.value_or(12));
    const double ref = args->ref.value_or(hints.ref.value_or(4.096));
    const double span = hints.spanFactor.value_or(1.0);
    const double codes = static_cast<double>(1 << bits);

    // Fed as the status update feeds the panels: the line plot with the
    // deviation from the rounded DC value unless full scale, the histogram
    // around the DC code unless a centre is given.
    const std::vector<double> samples = window.CopySamples();
    const double mean = window.Mean();
    const auto dc = static_cast<std::int32_t>(mean >= 0 ? mean + 0.5 : mean - 0.5);
    const double centre = args->center.value_or(dc);

    LinePlot line;
    HistogramPlot histogram;
    const Color back = args->light ? Color(192, 192, 192) : Color(0, 0, 0);
    const Color axes = args->light ? Color(0, 0, 0) : Color(128, 128, 128);
    const Color data = args->light ? Color(0, 32, 96) : Color(0, 255, 255);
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
    line.yTitle =
        args->units == Units::Volts ? "Volts" : (args->units == Units::Counts ? "ADC Counts" : "PPM");
    line.volts = args->units == Units::Volts;
    line.scale = args->units == Units::Volts ? ref / codes * span
                                             : (args->units == Units::Ppm ? 1000000.0 / codes : 1.0);
    line.drawPoints = args->points;
    line.fullscale = args->fullscale;
    std::vector<double> lineData = samples;
    if (!args->fullscale) {
        for (double& s : lineData) s -= dc;
    }
    line.SetData(lineData);

    histogram.xTitle = "ADC Counts";
    histogram.yTitle = "Samples";
    histogram.binWidth = args->binWidth;
    std::vector<double> histogramData = samples;
    for (double& s : histogramData) s -= centre;
    histogram.SetData(histogramData);

    EnsureGuiApplication();
    const bool pdf = EndsWith(args->output, ".pdf");
    const bool written = pdf ? RenderPdf(args->output, args->width, args->height, line, histogram)
                             : RenderPng(args->output, args->width, args->height, line, histogram);
    if (!written) {
        err << "tz4870-cli plot: cannot write '" << args->output << "'\n";
        return kExitFile;
    }
    out << args->output << '\n';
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
