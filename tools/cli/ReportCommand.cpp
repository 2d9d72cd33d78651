/*
 * Writes the one-page report of a data file as PDF or PNG. Report checks the arguments and the
 * output format, loads the samples into a SampleWindow and reads what the file says about part,
 * resolution, voltage and span. SampleReportOptions is then filled from several sources in a fixed
 * order: the option, the file, and for some values the coding of the part, before a constant.
 * SampleReport combines window and options, and ReportFile lays its result out on the page.
 */
#include <QString>
#include <memory>
#include <optional>
#include <ostream>

#include "acquisition/PartCoding.h"
#include "acquisition/SampleWindow.h"
#include "datafiles/DataFileHints.h"
#include "display/DisplayUnits.h"
#include "platform/text/NumberText.h"
#include "report/ReportFile.h"
#include "report/SampleReport.h"
#include "tools/cli/CliCommand.h"
#include "tools/cli/CliDriver.h"
#include "tools/cli/CliOptions.h"
#include "tools/cli/CommonOptions.h"

namespace tz4870 {

namespace {

// Initial values are the command's defaults. The optional fields stay empty when not given, so
// that Report can tell a chosen value from a missing one and look in the data file instead.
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
    bool force = false;
};

// False after telling `err` what is wrong with the arguments.
bool ParseArgs(const std::vector<std::string>& args, Args& parsed, std::ostream& err) {
    CliOptions options("report", " (see --help)", CliOptions::MissingValue::Check);
    options.NameUnknownOptions();
    options.Positional(parsed.input);
    options.Flag("--portrait", parsed.portrait);
    // The options switch parts off while the fields say what is shown, so they are collected in
    // locals and inverted after parsing.
    bool noLinePlot = false;
    bool noHistogram = false;
    options.Flag("--no-line-plot", noLinePlot);
    options.Flag("--no-histogram", noHistogram);
    AddOutputOption(options, parsed.output);
    AddForceOption(options, parsed.force);
    options.Value(
        "--units",
        [&parsed](const std::string& name) {
            return CliOptions::Store(parsed.units, UnitsFromOption(name),
                                     "--units needs volts, counts or ppm, not '" + name + "' (see --help)");
        },
        "--units needs volts, counts or ppm (see --help)");
    AddRefOption(options, parsed.ref);
    AddBitsOption(options, parsed.bits);
    options.Value("--rms-count", [&parsed](const std::string& count) {
        // Two is the least, since a single sample has no spread to measure.
        return CliOptions::Store(parsed.rmsCount, ParseWholeIn(count, 2, 256),
                                 "--rms-count needs a number of samples from 2 to 256 (see --help)");
    });
    AddBinWidthOption(options, parsed.binWidth);
    AddCenterOption(options, parsed.center);
    options.Value("--part", [&parsed](const std::string& name) {
        // An empty name is turned into a missing value, so that --part "" is reported as an error
        // instead of giving a page without a title.
        return CliOptions::Store(parsed.part, name.empty() ? std::nullopt : std::optional(name),
                                 "--part needs a name (see --help)");
    });
    if (!options.Parse(args, err)) return false;
    // Only valid after Parse, which is what sets the two flags.
    parsed.linePlot = !noLinePlot;
    parsed.histogram = !noHistogram;
    if (parsed.input.empty()) return options.Fail("no data file given", err);
    if (parsed.output.empty()) return options.Fail("no output file given (-o OUT)", err);
    return true;
}

int Report(const std::vector<std::string>& argList, std::ostream& out, std::ostream& err) {
    Args args;
    if (!ParseArgs(argList, args, err)) return kExitUsage;
    // The format is settled before the output is checked or the data loaded, and the same value is
    // used for the writing, so the name is judged only once.
    const auto format = ReportFile::FormatOf(args.output);
    if (!format) {
        err << "tz4870-cli report: the output name must end in .pdf or .png: '" << args.output << "'\n";
        return kExitUsage;
    }
    if (const int refused = CheckOutput("report", args.output, args.input, args.force, err)) return refused;

    SampleWindow window;
    // Set before the load, so the window already has its RMS count when the samples come in.
    window.SetRmsCount(args.rmsCount);
    if (!LoadDataFileFor("report", args.input, window, err)) return kExitFile;

    // Qt needs its application object before text can be drawn, so it is made ahead of the report.
    EnsureGuiApplication();
    const auto hints = DataFileHints::Read(args.input);
    SampleReportOptions options;
    // With neither an option nor a name in the file, partName keeps the initial value of
    // SampleReportOptions.
    if (args.part) {
        options.partName = QString::fromStdString(*args.part).toStdWString();
    } else if (!hints.partName.empty()) {
        options.partName = hints.partName;
    }
    // Looked up by the name chosen above, so --part does more than set the title: where the file
    // states no resolution or span, the coding of that part supplies them.
    const auto coding = PartCoding::For(options.partName, L"");
    // First match wins: --bits, the file, the part's coding, then 12. A file that states 16 bits
    // keeps 16 whatever the part; one that states none, with a part that has no coding, is taken
    // as 12.
    options.resolutionBits = args.bits.value_or(hints.bits.value_or(coding ? coding->resolutionBits : 12));
    // The part's coding plays no role here: without --ref and a voltage in the file it is 4.096.
    options.refVoltage = args.ref.value_or(hints.refVoltage.value_or(4.096));
    // No option sets the span; with neither the file nor a coding to give it, 1.0 leaves the input
    // range unscaled.
    options.spanFactor = hints.spanFactor.value_or(coding ? coding->spanFactor : 1.0);
    options.units = args.units;
    options.binWidth = args.binWidth;
    // Passed on while still optional: an empty value leaves the histogram centre to the report.
    options.centerBin = args.center;
    options.showLinePlot = args.linePlot;
    options.showHistogram = args.histogram;
    // Read after the load, because a long file can leave the window larger than it began.
    options.windowLength = window.Capacity();
    const SampleReport report(window, options);

    // The third argument asks for landscape, hence the inverted portrait flag. The report stays a
    // named object, so what Input() gives remains valid during the writing.
    const std::string problem = ReportFile::Write(args.output, *format, !args.portrait, report.Input());
    // An empty text means the page was written; otherwise it holds the reason, and no name goes to
    // stdout.
    if (!problem.empty()) {
        err << "tz4870-cli report: " << problem << '\n';
        return kExitFile;
    }
    out << args.output << '\n';
    return kExitOk;
}

// Report has internal linkage and is reached through this object. The ranges and defaults in the
// text repeat those in Args and ParseArgs and have to change with them.
const CliRegistration registration({
    "report",
    "print the one-page report of a data file to PDF or PNG",
    "usage: tz4870-cli report FILE -o OUT [--portrait] [--units volts|counts|ppm]\n"
    "                         [--ref VOLTS] [--bits B] [--rms-count R] [--bin-width N]\n"
    "                         [--center C] [--part NAME] [--no-line-plot] [--no-histogram]\n"
    "                         [--force]\n\n"
    "Loads the samples of the data file FILE as File > Load Data does and writes\n"
    "the page File > Print... gives for them: the part name, the DC value and RMS\n"
    "noise, the sample counts, the line plot and the histogram. OUT ending in .pdf\n"
    "gives a one-page PDF (Letter, 300 dots per inch), .png an image of the page.\n\n"
    "  --portrait       portrait page (default landscape)\n"
    "  --units U        DC value in volts (default), counts or ppm\n"
    "  --ref VOLTS      reference voltage, 0 to 10.5 (default: the file's)\n"
    "  --bits B         converter resolution, 12 to 20 (default: the file's)\n"
    "  --rms-count R    samples of the RMS noise, 2 to 256 (default 64)\n"
    "  --bin-width N    histogram bin width in codes, 1 to 1048576 (default 1)\n"
    "  --center C       fixed histogram centre code (default: the DC code)\n"
    "  --part NAME      title of the page (default: the file's part name)\n"
    "  --no-line-plot   leave the line plot out\n"
    "  --no-histogram   leave the histogram out\n\n"
    "Volts per code follow the file's header, its input span included.\n\n"
    "OUT appears only when it is complete; an existing one is replaced only with\n"
    "-f/--force, and never when it is FILE itself.\n\n"
    "Exit status: 0 written; 2 usage or OUT is FILE; 8 FILE unreadable or not a\n"
    "data file, or OUT exists (without --force) or could not be written.\n",
    Report,
});

}  // namespace

}  // namespace tz4870
