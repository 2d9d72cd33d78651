/*
 * Turns one or more data files into a single CSV, or hands them to ExportRecord when the output
 * name asks for another kind of data file. Export parses the arguments, checks the output against
 * each input, and takes the scale from the first file's header. The reader then passes blocks of
 * codes to CsvRows, which formats rows in memory and writes them to a WholeFile in blocks. The
 * last flush and then Commit must both succeed before the output's name is printed.
 */
#include <optional>
#include <ostream>

#include "analysis/NoiseFigures.h"
#include "analysis/NumberFormat.h"
#include "display/DisplayModel.h"
#include "platform/files/WholeFile.h"
#include "platform/text/NumberText.h"
#include "session/CaptureSession.h"
#include "tools/cli/CliCommand.h"
#include "tools/cli/CliDriver.h"
#include "tools/cli/CliOptions.h"
#include "tools/cli/CommonOptions.h"
#include "tools/cli/RecordExport.h"

namespace tz4870 {

namespace {

// The defaults stand when an option is absent: volts, no time column, and no replacing of an
// existing output.
struct Args {
    std::vector<std::string> inputs;  // one record, in order
    std::string input;                // the first
    std::string output;
    std::optional<double> periodMs;
    DisplayUnits units = DisplayUnits::Volts;
    bool force = false;
};

// False after telling `err` what is wrong with the arguments.
bool ParseArgs(const std::vector<std::string>& args, Args& parsed, std::ostream& err) {
    // With MissingValue::Check, a line ending in a bare -o gets that option's own message rather
    // than a general one.
    CliOptions options("export", " (see --help)", CliOptions::MissingValue::Check);
    options.NameUnknownOptions();
    options.Positionals(parsed.inputs);
    AddOutputOption(options, parsed.output);
    AddForceOption(options, parsed.force);
    AddPeriodOption(options, parsed.periodMs);
    AddUnitsOption(options, parsed.units);
    if (!options.Parse(args, err)) return false;
    // An empty first word counts as no file; testing the list first keeps front() from being
    // called on an empty vector.
    if (parsed.inputs.empty() || parsed.inputs.front().empty())
        return options.Fail("no data file given", err);
    parsed.input = parsed.inputs.front();
    if (parsed.output.empty()) return options.Fail("no output file given (-o OUT.csv)", err);
    return true;
}

// One CSV row per code. Every field is a plain number, which RFC 4180 needs
// no quotes for; rows end in CR LF as it asks. Rows gather in memory and go
// to the file a block at a time.
class CsvRows {
  public:
    // The period arrives in milliseconds and is kept in seconds: 2.5 becomes 0.0025. Without one,
    // rows have no time field, so the header must leave that column out too.
    CsvRows(WholeFile& file, std::optional<double> periodMs, double unitsPerCode)
        : file(file),
          periodSeconds(periodMs ? std::optional<double>(*periodMs / 1000.0) : std::nullopt),
          unitsPerCode(unitsPerCode) {}

    // Appends one row and moves the index on, so calls must follow the record's order. With a
    // period of 2.5 ms, the fourth code gets index 3 and time 3 x 0.0025 = 0.0075 s.
    void Add(std::int32_t code) {
        text += std::to_string(index);
        // The time is the index times the period, not a running sum, so that
        // millions of rows add up no rounding.
        if (periodSeconds) text += ',' + FormatNumber(static_cast<double>(index) * *periodSeconds, 12);
        text += ',' + std::to_string(code) + ',' + FormatNumber(code * unitsPerCode, 10) + "\r\n";
        ++index;
        // Tested after the row is added, so a block holds whole rows and may pass 65536 bytes by
        // part of one.
        if (text.size() >= kBlock) Flush();
    }
    // Only gathers the text, without moving the index: call it before the first Add, and the first
    // code still gets index 0.
    void Header(const std::string& row) { text += row; }
    // False once a write has failed.
    bool Flush() {
        const bool written = file.Write(text);
        // Cleared whether or not the write worked, so the same rows are never sent twice.
        text.clear();
        return written;
    }

  private:
    static constexpr std::size_t kBlock = std::size_t{1} << 16;

    WholeFile& file;
    std::optional<double> periodSeconds;
    double unitsPerCode;
    std::int64_t index = 0;
    std::string text;
};

int Export(const std::vector<std::string>& argList, std::ostream& out, std::ostream& err) {
    Args args;
    if (!ParseArgs(argList, args, err)) return kExitUsage;
    // Each input is checked, not just the first, because the output could name a later one. A
    // nonzero result is already the exit status.
    for (const std::string& input : args.inputs) {
        if (const int refused = CheckOutput("export", args.output, input, args.force, err)) return refused;
    }
    // Leaves before the CSV is opened. The units are not passed on, as they shape only the CSV's
    // last column.
    if (IsRecordOutput(args.output)) return ExportRecord(args.inputs, args.output, args.periodMs, out, err);

    const Recording recording = Recording::FromHeader(args.input);
    // One scale serves the whole export, taken from the first file; this relies on the inputs
    // being from one board.
    const double unitsPerCode = DisplayModel{args.units, recording.refVoltage, recording.board.resolutionBits,
                                             recording.board.spanFactor}
                                    .Scale();
    // Must name the same unit that the scale was built for, since it heads the column of scaled
    // values.
    const char* unitsName = args.units == DisplayUnits::Volts ? "volts"
                            : args.units == DisplayUnits::Ppm ? "ppm"
                                                              : "counts";

    // A failing input leaves an existing CSV as it was: the new one replaces
    // it only when complete.
    WholeFile csv(args.output);
    CsvRows rows(csv, args.periodMs, unitsPerCode);
    rows.Header(std::string("index") + (args.periodMs ? ",time_s" : "") + ",code," + unitsName + "\r\n");
    // The same CsvRows takes the blocks of every file, so the index and the times run on across
    // file boundaries.
    const auto read = ReadDataFileSetCodesFor(
        "export", args.inputs,
        [&](std::span<const std::int32_t> block) {
            for (const std::int32_t code : block) rows.Add(code);
        },
        err);
    if (!read) return kExitFile;
    // The flush sends the rows still below the block size, which would otherwise be lost. It comes
    // first, and if it fails Commit is not called.
    if (!rows.Flush() || !csv.Commit()) {
        err << "tz4870-cli export: cannot write '" << args.output << "': " << csv.Error() << '\n';
        return kExitFile;
    }
    out << args.output << '\n';
    return kExitOk;
}

// Constructed during static initialisation, which is how Export becomes reachable. Nothing can
// refer to this object by name from outside, so its object file must be linked in explicitly if it
// ever moves to a static library.
const CliRegistration registration({
    "export",
    "write every code of a data file as CSV",
    "usage: tz4870-cli export FILE... -o OUT.csv [--period MS] [--units volts|counts|ppm]\n"
    "                            [--force]\n"
    "       tz4870-cli export FILE... -o OUT.h5|OUT.adc [--period MS] [--force]\n\n"
    "Several FILEs (a rotated set, separate logs of one board) are one record, in\n"
    "order, exported as one; files of different boards are refused.\n\n"
    "Reads every code of the data file FILE (the count and end-of-file rules of\n"
    "Load Data, without its 30000-sample window) and writes OUT.csv (RFC 4180,\n"
    "CR LF, '.' as the decimal mark): a header row, then one row per code:\n\n"
    "  index            0 for the first code\n"
    "  time_s           index x period in seconds (only with --period, the\n"
    "                   measured interval between samples in milliseconds: a\n"
    "                   log's --period is the pause after each sample, so give\n"
    "                   the log's run time divided by its points)\n"
    "  code             the ADC code\n"
    "  volts|counts|ppm the code in the chosen units (default volts, from the\n"
    "                   file's reference, resolution and input span)\n\n"
    "With OUT.h5 or OUT.adc, FILE (text or HDF5 record) is converted to the other\n"
    "kind of data file instead: every code, the board from the header or the\n"
    "attributes, END (text) or complete (HDF5) as the source was complete. A text\n"
    "file has no times: its record gets times_ns only with --period (index x\n"
    "period); a record's times are not kept in text.\n\n"
    "OUT.csv appears only when it is complete; an existing one is replaced only\n"
    "with -f/--force, and never when it is FILE itself.\n\n"
    "Exit status: 0 written; 2 usage or OUT.csv is FILE; 8 FILE cannot be opened\n"
    "or is not a data file, or OUT.csv exists (without --force) or could not be\n"
    "written.\n",
    Export,
});

}  // namespace

}  // namespace tz4870
