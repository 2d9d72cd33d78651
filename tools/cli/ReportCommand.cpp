#include <QString>
#include <memory>
#include <optional>
#include <ostream>

#include "display/DisplayUnits.h"
#include "acquisition/PartCoding.h"
#include "acquisition/SampleWindow.h"
#include "report/ReportFile.h"
#include "report/SampleReport.h"
#include "datafiles/DataFileHints.h"
#include "platform/text/NumberText.h"
#include "tools/cli/CliCommand.h"
#include "tools/cli/CliDriver.h"

namespace tz4870 {

namespace {

struct Args {
    std::string input;
    std::string output;
    bool portrait = false;
    DisplayUnits units = DisplayUnits::Volts;
    std::optional<double> ref;
    std::optional<std::int32_t> bits;
    std::int32_t rmsCount = SampleWindow::kDefaultRmsCount;
    std::int32_t binWidth = 1;
    std::optional<std::int32_t> center;
    std::optional<std::string> part;
    bool linePlot = true;
    bool histogram = true;
};

// Parses the arguments; on a mistake returns nothing after telling `err`.
std::optional<Args> ParseArgs(const std::vector<std::string>& args, std::ostream& err) {
    Args parsed;
    auto fail = [&err](const std::string& message) -> std::optional<Args> {
        err << "tz4870-cli report: " << message << " (see --help)\n";
        return std::nullopt;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string option = args[i];
        std::optional<std::string> inlineValue;
        if (const auto eq = option.find('='); option.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = option.substr(eq + 1);
            option.resize(eq);
        }
        auto value = [&](std::string& out) {
            if (inlineValue) {
                out = *inlineValue;
                return true;
            }
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (option == "--portrait" || option == "--no-line-plot" || option == "--no-histogram") {
            if (inlineValue) return fail(option + " takes no value");
            if (option == "--portrait") parsed.portrait = true;
            if (option == "--no-line-plot") parsed.linePlot = false;
            if (option == "--no-histogram") parsed.histogram = false;
        } else if (option == "-o" || option == "--output") {
            if (!value(v) || v.empty()) return fail("-o needs a file name");
            parsed.output = v;
        } else if (option == "--units") {
            if (!value(v)) return fail("--units needs volts, counts or ppm");
            const auto units = UnitsFromOption(v);
            if (!units) return fail("--units needs volts, counts or ppm, not '" + v + "'");
            parsed.units = *units;
        } else if (option == "--ref") {
            const auto ref = value(v) ? ParseFiniteNumber(v) : std::nullopt;
            if (!ref || *ref < 0 || *ref > 10.5) return fail("--ref needs a voltage from 0 to 10.5");
            parsed.ref = *ref;
        } else if (option == "--bits") {
            if (!value(v) || !(parsed.bits = ParseWholeIn(v, 12, 20)))
                return fail("--bits needs a resolution from 12 to 20");
        } else if (option == "--rms-count") {
            const auto count = value(v) ? ParseWholeIn(v, 2, 256) : std::nullopt;
            if (!count) return fail("--rms-count needs a number of samples from 2 to 256");
            parsed.rmsCount = *count;
        } else if (option == "--bin-width") {
            const auto width = value(v) ? ParseWholeIn(v, 1, 16384) : std::nullopt;
            if (!width) return fail("--bin-width needs a number of codes from 1 to 16384");
            parsed.binWidth = *width;
        } else if (option == "--center") {
            if (!value(v) || !(parsed.center = ParseWholeIn(v, -16384, 16384))) {
                return fail("--center needs a code from -16384 to 16384");
            }
        } else if (option == "--part") {
            if (!value(v) || v.empty()) return fail("--part needs a name");
            parsed.part = v;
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
    return parsed;
}

int Report(const std::vector<std::string>& argList, std::ostream& out, std::ostream& err) {
    const auto args = ParseArgs(argList, err);
    if (!args) return kExitUsage;
    const auto format = ReportFile::FormatOf(args->output);
    if (!format) {
        err << "tz4870-cli report: the output name must end in .pdf or .png: '" << args->output << "'\n";
        return kExitUsage;
    }

    SampleWindow window;
    window.SetRmsCount(args->rmsCount);
    if (!LoadDataFileFor("report", args->input, window, err)) return kExitFile;

    EnsureGuiApplication();
    const auto hints = DataFileHints::Read(args->input);
    SampleReportOptions options;
    if (args->part) {
        options.partName = QString::fromStdString(*args->part).toStdWString();
    } else if (!hints.partName.empty()) {
        options.partName = hints.partName;
    }
    const auto coding = PartCoding::For(options.partName, L"");
    options.resolutionBits = args->bits.value_or(hints.bits.value_or(coding ? coding->resolutionBits : 12));
    options.refVoltage = args->ref.value_or(hints.refVoltage.value_or(4.096));
    options.spanFactor = hints.spanFactor.value_or(coding ? coding->spanFactor : 1.0);
    options.units = args->units;
    options.binWidth = args->binWidth;
    options.centerBin = args->center;
    options.showLinePlot = args->linePlot;
    options.showHistogram = args->histogram;
    options.windowLength = window.Capacity();
    const SampleReport report(window, options);

    const std::string problem = ReportFile::Write(args->output, *format, !args->portrait, report.Input());
    if (!problem.empty()) {
        err << "tz4870-cli report: " << problem << '\n';
        return kExitFile;
    }
    out << args->output << '\n';
    return kExitOk;
}

const CliRegistration registration({
    "report",
    "print the one-page report of a data file to PDF or PNG",
    "usage: tz4870-cli report FILE -o OUT [--portrait] [--units volts|counts|ppm]\n"
    "                         [--ref VOLTS] [--bits B] [--rms-count R] [--bin-width N]\n"
    "                         [--center C] [--part NAME] [--no-line-plot] [--no-histogram]\n\n"
    "Loads the samples of the data file FILE as File > Load Data does and writes\n"
    "the page File > Print... gives for them: the part name, the DC value and RMS\n"
    "noise, the sample counts, the line plot and the histogram. OUT ending in .pdf\n"
    "gives a one-page PDF (Letter, 300 dots per inch), .png an image of the page.\n\n"
    "  --portrait       portrait page (default landscape)\n"
    "  --units U        DC value in volts (default), counts or ppm\n"
    "  --ref VOLTS      reference voltage, 0 to 10.5 (default: the file's)\n"
    "  --bits B         converter resolution, 12 to 20 (default: the file's)\n"
    "  --rms-count R    samples of the RMS noise, 2 to 256 (default 64)\n"
    "  --bin-width N    histogram bin width in codes, 1 to 16384 (default 1)\n"
    "  --center C       fixed histogram centre code (default: the DC code)\n"
    "  --part NAME      title of the page (default: the file's part name)\n"
    "  --no-line-plot   leave the line plot out\n"
    "  --no-histogram   leave the histogram out\n\n"
    "Volts per code follow the file's header, its input span included.\n\n"
    "Exit status: 0 written; 2 usage; 8 FILE unreadable or not a data file, or\n"
    "OUT could not be written.\n",
    Report,
});

}  // namespace

}  // namespace tz4870
