#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>
#include <algorithm>
#include <cmath>
#include <optional>
#include <ostream>

#include "session/CaptureSession.h"
#include "analysis/AllanDeviation.h"
#include "analysis/DataFileCodes.h"
#include "analysis/NoiseAccumulator.h"
#include "analysis/NumberFormat.h"
#include "analysis/SpectralDensity.h"
#include "datafiles/DataFileError.h"
#include "datafiles/DataFileFormatError.h"
#include "display/DisplayModel.h"
#include "platform/draw/QtDeviceContext.h"
#include "platform/text/NumberText.h"
#include "plot/LinePlot.h"
#include "plot/LogLogPlot.h"
#include "tools/cli/CliCommand.h"
#include "tools/cli/CliDriver.h"
#include "tools/cli/CliOptions.h"
#include "tools/cli/CommonOptions.h"

namespace tz4870 {

namespace {

constexpr int kDotsPerMeter96 = 3780;
constexpr int kPlotWidth = 1200;
constexpr int kPlotHeight = 500;
// The spectrum and the Allan deviation need the whole run at once; held as
// 32-bit codes, 2^25 of them take 128 MB. Longer runs are analysed over
// their first 2^25 samples (the figures always cover every code).
constexpr std::size_t kMostHeld = std::size_t{1} << 25;

struct Args {
    std::string input;
    std::optional<double> periodMs;
    std::optional<std::int32_t> bits;
    std::optional<double> ref;
    bool json = false;
    std::string plot;
};

bool EndsWith(std::string text, const std::string& suffix) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// False after telling `err` what is wrong with the arguments.
bool ParseArgs(const std::vector<std::string>& args, Args& parsed, std::ostream& err) {
    CliOptions options("analyze", " (see --help)", CliOptions::MissingValue::Check);
    options.NameUnknownOptions();
    options.Positional(parsed.input);
    options.Flag("--json", parsed.json);
    AddPeriodOption(options, parsed.periodMs);
    AddRefOption(options, parsed.ref);
    AddBitsOption(options, parsed.bits);
    options.Value("--plot", [&parsed](const std::string& name) {
        const bool drawable = EndsWith(name, ".png") || EndsWith(name, ".pdf");
        return CliOptions::Store(parsed.plot, drawable ? std::optional(name) : std::nullopt,
                                 "--plot needs a file name ending in .png or .pdf (see --help)");
    });
    if (!options.Parse(args, err)) return false;
    if (parsed.input.empty()) return options.Fail("no data file given", err);
    if (!parsed.plot.empty() && !parsed.periodMs)
        return options.Fail("--plot needs --period for the time axis", err);
    return true;
}

struct Analysis {
    NoiseFigures codes;
    NoiseFigures volts;
    double voltsPerCode = 0.0;
    std::int32_t bits = 12;
    std::optional<double> sampleRateHz;
    std::size_t spectrumSamples = 0;
    std::vector<SpectrumPoint> asd;
    std::vector<AllanPoint> adev;

    // The median of the density: a noise floor that a mains line or two
    // does not lift.
    double NoiseDensity() const {
        if (asd.empty()) return 0.0;
        std::vector<double> values;
        for (const auto& point : asd) values.push_back(point.value);
        std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
        return values[values.size() / 2];
    }
};

void PrintText(const Analysis& a, std::ostream& out) {
    const NoiseFigures& c = a.codes;
    out << "count: " << c.count << "\nmean: " << FormatNumber(c.mean, 10)
        << "\nstd: " << FormatNumber(c.std, 6) << "\nmin: " << c.min << "\nmax: " << c.max
        << "\npeak_to_peak: " << c.peakToPeak
        << "\neffective_resolution_bits: " << FormatNumber(c.effectiveResolutionBits, 4)
        << "\nnoise_free_resolution_bits: " << FormatNumber(c.noiseFreeResolutionBits, 4)
        << "\nresolution_bits: " << a.bits << "\nvolts_per_code: " << FormatNumber(a.voltsPerCode, 6)
        << "\nmean_volts: " << FormatNumber(a.volts.mean, 9)
        << "\nstd_volts: " << FormatNumber(a.volts.std, 6)
        << "\npeak_to_peak_volts: " << FormatNumber(a.volts.peakToPeak, 6) << '\n';
    if (!a.sampleRateHz) return;
    out << "sample_rate_hz: " << FormatNumber(*a.sampleRateHz, 9) << '\n';
    if (a.asd.empty()) return;
    out << "noise_density_codes_per_rthz: " << FormatNumber(a.NoiseDensity(), 6)
        << "\nnoise_density_nv_per_rthz: " << FormatNumber(a.NoiseDensity() * a.voltsPerCode * 1e9, 6)
        << '\n';
    for (const auto& point : a.adev) {
        out << "adev: " << FormatNumber(point.tauSeconds, 6) << ' ' << FormatNumber(point.deviation, 6)
            << '\n';
    }
}

template <typename Point, typename X, typename Y>
void PrintPairs(std::ostream& out, const std::vector<Point>& points, X x, Y y) {
    out << '[';
    for (std::size_t i = 0; i < points.size(); ++i) {
        out << (i ? ", [" : "[") << FormatNumber(x(points[i])) << ", " << FormatNumber(y(points[i])) << ']';
    }
    out << ']';
}

void PrintJson(const Analysis& a, std::ostream& out) {
    const NoiseFigures& c = a.codes;
    out << "{\"count\": " << c.count << ", \"mean\": " << FormatNumber(c.mean, 12)
        << ", \"std\": " << FormatNumber(c.std) << ", \"min\": " << c.min << ", \"max\": " << c.max
        << ", \"peak_to_peak\": " << c.peakToPeak
        << ", \"effective_resolution_bits\": " << FormatNumber(c.effectiveResolutionBits)
        << ", \"noise_free_resolution_bits\": " << FormatNumber(c.noiseFreeResolutionBits)
        << ", \"resolution_bits\": " << a.bits << ", \"volts_per_code\": " << FormatNumber(a.voltsPerCode)
        << ", \"mean_volts\": " << FormatNumber(a.volts.mean, 12)
        << ", \"std_volts\": " << FormatNumber(a.volts.std)
        << ", \"peak_to_peak_volts\": " << FormatNumber(a.volts.peakToPeak);
    if (a.sampleRateHz) {
        out << ", \"sample_rate_hz\": " << FormatNumber(*a.sampleRateHz)
            << ", \"noise_density_codes_per_rthz\": " << FormatNumber(a.NoiseDensity())
            << ", \"noise_density_nv_per_rthz\": " << FormatNumber(a.NoiseDensity() * a.voltsPerCode * 1e9)
            << ", \"asd\": ";
        PrintPairs(
            out, a.asd, [](const SpectrumPoint& p) { return p.frequencyHz; },
            [](const SpectrumPoint& p) { return p.value; });
        out << ", \"adev\": ";
        PrintPairs(
            out, a.adev, [](const AllanPoint& p) { return p.tauSeconds; },
            [](const AllanPoint& p) { return p.deviation; });
    }
    out << "}\n";
}

void DrawPanels(DeviceContext& dc, LinePlot& spectrum, LinePlot& allan) {
    const int half = kPlotWidth / 2;
    LinePlot* plots[] = {&spectrum, &allan};
    for (int i = 0; i < 2; ++i) {
        const DcPoint origin{i * half, 0};
        dc.SetViewportOrigin(origin);
        dc.SelectClipRect(DcRect{origin.x, 0, origin.x + half, kPlotHeight});
        dc.FillSolidRect(DcRect{0, 0, half, kPlotHeight}, plots[i]->backColor.value);
        plots[i]->Draw(dc, half, kPlotHeight, false);
    }
}

bool RenderPlot(const std::string& path, const Analysis& a) {
    std::vector<std::pair<double, double>> asd;
    for (const auto& p : a.asd) asd.emplace_back(p.frequencyHz, p.value);
    std::vector<std::pair<double, double>> adev;
    for (const auto& p : a.adev) adev.emplace_back(p.tauSeconds, p.deviation);
    LinePlot spectrum = LogLogPlot(asd, "Frequency (Hz)", "ASD (codes/rtHz)");
    LinePlot allan = LogLogPlot(adev, "Tau (s)", "Allan Deviation (codes)");

    EnsureGuiApplication();
    if (EndsWith(path, ".png")) {
        QImage image(kPlotWidth, kPlotHeight, QImage::Format_RGB32);
        image.setDotsPerMeterX(kDotsPerMeter96);
        image.setDotsPerMeterY(kDotsPerMeter96);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            QtDeviceContext dc(painter);
            DrawPanels(dc, spectrum, allan);
        }
        return image.save(QString::fromStdString(path), "PNG");
    }
    QPdfWriter writer(QString::fromStdString(path));
    writer.setResolution(96);
    writer.setCreator(QStringLiteral("tz4870-cli analyze"));
    writer.setPageLayout(
        QPageLayout(QPageSize(QSizeF(kPlotWidth * 72.0 / 96.0, kPlotHeight * 72.0 / 96.0), QPageSize::Point),
                    QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(&writer)) return false;
    {
        QtDeviceContext dc(painter);
        DrawPanels(dc, spectrum, allan);
    }
    return painter.end();
}

int Analyze(const std::vector<std::string>& argList, std::ostream& out, std::ostream& err) {
    Args args;
    if (!ParseArgs(argList, args, err)) return kExitUsage;

    NoiseAccumulator accumulator;
    std::vector<std::int32_t> held;
    try {
        ReadDataFileCodes(args.input, [&](std::span<const std::int32_t> block) {
                accumulator.Add(block);
                if (args.periodMs && held.size() < kMostHeld) {
                    held.insert(held.end(), block.begin(),
                                block.begin() + static_cast<std::ptrdiff_t>(
                                                    std::min(block.size(), kMostHeld - held.size())));
                }
            });
    } catch (const DataFileFormatError&) {
        err << "tz4870-cli analyze: '" << args.input << "' is not a data file\n";
        return kExitFile;
    } catch (const DataFileError& error) {
        err << "tz4870-cli analyze: " << error.what() << '\n';
        return kExitFile;
    }

    const Recording recording = Recording::FromHeader(args.input);
    Analysis a;
    a.bits = args.bits.value_or(recording.board.resolutionBits);
    const double ref = args.ref.value_or(recording.refVoltage);
    const double span = recording.board.spanFactor;
    a.voltsPerCode = DisplayModel{DisplayUnits::Volts, ref, a.bits, span}.Scale();
    a.codes = accumulator.Figures(a.bits);
    a.volts = a.codes.InUnits(a.voltsPerCode);
    if (args.periodMs) {
        a.sampleRateHz = 1000.0 / *args.periodMs;
        if (static_cast<std::int64_t>(held.size()) < a.codes.count) {
            err << "tz4870-cli analyze: spectrum and Allan deviation over the first " << held.size()
                << " samples\n";
        }
        a.asd = WelchAsd(std::span<const std::int32_t>(held), *a.sampleRateHz);
        a.adev = OverlappingAllanDeviation(std::span<const std::int32_t>(held), *a.sampleRateHz);
    }
    std::vector<std::int32_t>().swap(held);

    if (!args.plot.empty() && !RenderPlot(args.plot, a)) {
        err << "tz4870-cli analyze: cannot write '" << args.plot << "'\n";
        return kExitFile;
    }
    if (args.json) {
        PrintJson(a, out);
    } else {
        PrintText(a, out);
    }
    return kExitOk;
}

const CliRegistration registration({
    "analyze",
    "noise figures, spectral density and Allan deviation of every code of a data file",
    "usage: tz4870-cli analyze FILE [--period MS] [--bits B] [--ref VOLTS] [--json]\n"
    "                          [--plot OUT.png|OUT.pdf]\n\n"
    "Reads every code of the data file FILE (the count and end-of-file rules of\n"
    "Load Data, without its 30000-sample window) and prints, as key: value lines:\n\n"
    "  count, mean, std (population, over N), min, max, peak_to_peak   in codes\n"
    "  effective_resolution_bits    B - log2(std)  (B when std is 0)\n"
    "  noise_free_resolution_bits   B - log2(peak_to_peak)  (B when it is 0)\n"
    "  volts_per_code, mean_volts, std_volts, peak_to_peak_volts\n\n"
    "With --period (the milliseconds between samples; a data file holds no\n"
    "times) also sample_rate_hz, the noise density (median of the amplitude\n"
    "spectral density: Welch, Hann window, 50 % overlap) in codes/rtHz and\n"
    "nV/rtHz, and one 'adev: TAU_S VALUE' line per octave of the overlapping\n"
    "Allan deviation in codes.\n\n"
    "  --period MS      the measured interval between samples in milliseconds\n"
    "                   (above 0). A log's --period is the pause after each\n"
    "                   sample, so its samples come further apart: give the\n"
    "                   log's run time divided by its points\n"
    "  --bits B         converter resolution, 12 to 20 (default: the file's, else 12)\n"
    "  --ref VOLTS      reference voltage, 0 to 10.5 (default: the file's, else 4.096)\n"
    "  --json           one JSON object instead; with --period it adds \"asd\"\n"
    "                   ([frequency_hz, codes/rtHz] pairs) and \"adev\" ([tau_s,\n"
    "                   codes] pairs)\n"
    "  --plot OUT       the spectrum and the Allan deviation side by side, on\n"
    "                   logarithmic axes, as PNG or PDF (1200x500); needs --period\n\n"
    "Exit status: 0 done; 2 usage; 8 FILE cannot be opened or is not a data file,\n"
    "or OUT could not be written.\n",
    Analyze,
});

}  // namespace

}  // namespace tz4870
