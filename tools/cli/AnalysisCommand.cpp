/*
 * Turns each registered analysis into a command of the command line, with options, help and output
 * derived from its descriptor and, where there is one, its picture. Run parses the arguments,
 * checks the output files, sets up the record as callbacks that stream codes from the files,
 * settles the period, runs the analysis, writes the picture and table, and prints the result last.
 * Messages go to `err` and the result to `out`, so the printed result can be piped on. Failures
 * while reading or analysing arrive as exceptions, which Run turns into exit statuses.
 */
#include "tools/cli/AnalysisCommand.h"

#include <QColor>
#include <algorithm>
#include <ostream>

#include "analysis/AnalysisRegistry.h"
#include "analysis/DataFileCodes.h"
#include "analysis/NumberFormat.h"
#include "datafiles/DataFileError.h"
#include "datafiles/DataFileFormatError.h"
#include "datafiles/HdfRecordSet.h"
#include "datafiles/MeasuredPeriod.h"
#include "datafiles/RecordWriter.h"
#include "platform/files/WholeFile.h"
#include "rules/RequestRules.h"
#include "rules/RuleFailure.h"
#include "session/CaptureSession.h"
#include "tools/cli/AnalysisPicture.h"
#include "tools/cli/CliCommand.h"
#include "tools/cli/CliDriver.h"
#include "tools/cli/CliOptions.h"
#include "tools/cli/CommonOptions.h"
#include "tools/cli/HelpText.h"
#include "tools/cli/PictureFile.h"

namespace tz4870 {

namespace {

// Everything on the command line that is not a parameter of the analysis; those go into
// AnalysisArguments instead. An empty `plot` or `csv` means that output is not wanted.
struct Outputs {
    // Several files are one record, in order (a rotated set, separate logs
    // of one board); `input` is the first, which names the record.
    std::vector<std::string> inputs;
    std::string input;
    bool json = false;
    std::string plot;
    std::string csv;
    bool force = false;
};

// What stands after an option in the help: the parameter's value name or, for a choice, its names
// joined by bars, so names A and B give "A|B".
std::string ValueText(const AnalysisParameter& parameter) {
    if (parameter.type != AnalysisParameter::Type::Choice) return parameter.valueName;
    std::string names;
    for (const char* name : parameter.choice->names) names += (names.empty() ? "" : "|") + std::string(name);
    return names;
}

// Builds the whole help text. `picture` may be null, and the options that depend on it are then
// left out, just as Parse does not register them; the two have to be kept in step.
std::string Usage(const AnalysisDescriptor& analysis, const AnalysisPicture* picture) {
    const std::string lead = "usage: tz4870-cli " + analysis.name + " ";
    std::string line = "FILE...";
    for (const AnalysisParameter& parameter : analysis.parameters)
        line += " [--" + parameter.cliName + " " + ValueText(parameter) + "]";
    line += " [--json]";
    if (picture) line += " [--plot OUT.png|OUT.pdf]";
    if (picture && picture->csv) line += " [--csv OUT.csv]";
    if (picture) line += " [--force]";
    // Broken only between the bracketed groups.
    bool inGroup = false;
    // Spaces inside brackets are swapped for a control character while the line is wrapped, so
    // that an option is not parted from its value. The space after a closing bracket stays a space
    // and may become a line break.
    for (char& c : line) {
        if (c == '[') inGroup = true;
        if (c == ']') inGroup = false;
        if (c == ' ' && inGroup) c = '\x01';
    }
    // The lead takes up part of the first line, so the rest is wrapped to what remains of 78
    // columns: for "sine" the lead has 23 characters and leaves 55.
    std::string text = lead + Wrapped(line, 78 - lead.size(), 0) + "\n\n";
    std::replace(text.begin(), text.end(), '\x01', ' ');
    // Continuation lines stand under the first option.
    for (std::size_t at = text.find('\n'); at + 1 < text.size() && text[at + 1] != '\n';
         at = text.find('\n', at + 1)) {
        // The loop ends at the blank line added above. The description is appended only afterwards
        // and so is not indented.
        text.insert(at + 1, std::string(lead.size(), ' '));
    }
    text += analysis.description + "\n" +
            Wrapped(
                "Several FILEs (text or HDF5 records, a rotated set or separate logs of one board) are "
                "analysed as one record in order; files of different boards are refused.",
                78, 0) +
            "\n";
    // Only an analysis with a period parameter is told how the period is found without the option.
    if (std::any_of(analysis.parameters.begin(), analysis.parameters.end(),
                    [](const AnalysisParameter& parameter) { return parameter.cliName == "period"; })) {
        text += Wrapped(
                    "Without --period, a record of HDF5 files that all hold host times takes the mean "
                    "interval between its samples as its period, each file's own (a pause between "
                    "separate logs counts in none), and says so on standard error.",
                    78, 0) +
                "\n";
    }
    for (const AnalysisParameter& parameter : analysis.parameters)
        text += OptionHelp("--" + parameter.cliName + " " + ValueText(parameter), parameter.help);
    text += OptionHelp("--json", "one JSON object instead" + analysis.jsonNote);
    if (picture) {
        text +=
            OptionHelp("--plot OUT", picture->plotHelp + (picture->needsPeriod ? "; needs a period" : "") +
                                         "; written whole, an existing OUT replaced only with --force");
        if (picture->csv)
            text +=
                OptionHelp("--csv OUT", picture->csvHelp + (picture->needsPeriod ? "; needs a period" : "") +
                                            "; written whole, an existing OUT replaced only with --force");
        text += OptionHelp("-f, --force", "replace an existing OUT");
    }
    std::string exits =
        "Exit status: 0 done; 2 usage; 8 FILE cannot be opened, is not a data file or holds no "
        "samples, or OUT could not be written";
    // Status 9 is listed only for an analysis that names reasons to refuse a record.
    if (!analysis.refusals.empty())
        exits += "; 9 the record cannot give the figures (" + analysis.refusals + ")";
    return text + "\n" + Wrapped(exits + ".", 78, 0) + "\n";
}

// False after telling `err` what is wrong with the arguments.
bool Parse(const AnalysisDescriptor& analysis, const AnalysisPicture* picture,
           const std::vector<std::string>& args, AnalysisArguments& arguments, Outputs& outputs,
           std::ostream& err) {
    CliOptions options(analysis.name, " (see --help)", CliOptions::MissingValue::Check);
    options.NameUnknownOptions();
    options.Positionals(outputs.inputs);
    options.Flag("--json", outputs.json);
    for (const AnalysisParameter& parameter : analysis.parameters) {
        // The handler returns nothing when the value is taken, or else the message to show. It
        // runs later, in options.Parse, and refers to the parameter inside the descriptor and to
        // the caller's arguments, which both outlive it.
        options.Value("--" + parameter.cliName, [&arguments, &parameter](const std::string& value) {
            const auto needs = arguments.SetText(parameter.cliName, value);
            if (!needs) return std::optional<std::string>();
            return std::optional<std::string>("--" + parameter.cliName + " needs " + *needs +
                                              " (see --help)");
        });
    }
    // Without a picture these options stay unregistered, so giving one is reported as an unknown
    // option. `plot` and `csv` can therefore be non-empty only when `picture` is set, which
    // WriteOutputs relies on.
    if (picture) {
        AddForceOption(options, outputs.force);
        AddPlotOption(options, outputs.plot);
        // --csv exists only where the picture has a function to write the table.
        if (picture->csv) {
            options.Value("--csv", [&outputs](const std::string& name) {
                return CliOptions::Store(outputs.csv, name.empty() ? std::nullopt : std::optional(name),
                                         "--csv needs a file name (see --help)");
            });
        }
    }
    if (!options.Parse(args, err)) return false;
    if (outputs.inputs.empty() || outputs.inputs.front().empty())
        return options.Fail("no data file given", err);
    outputs.input = outputs.inputs.front();
    // The picture is written before the table, so with one shared name the table would replace it.
    // Both names are empty when neither is asked for, hence the first test.
    if (!outputs.csv.empty() && outputs.csv == outputs.plot)
        return options.Fail("--csv and --plot name the same file", err);
    return true;
}

// Without --period, an analysis that takes one reads it from the record's
// host times where every file has them: the spacing a log measured is then
// never lost. The mean interval found, whether or not the period's rule took
// it; none when --period was given or the record is not HDF5 records with times.
std::optional<double> MeasuredPeriod(const std::optional<HdfRecordSet>& records,
                                     AnalysisArguments& arguments) {
    // Three reasons to leave the period alone: the files are not all HDF5 records, the analysis
    // takes no period, or the user gave one, which wins over the measured value.
    if (!records || !arguments.Find("period") || arguments.Given("period")) return std::nullopt;
    const std::optional<double> measured = MeasuredPeriodMs(*records);
    // SetNumber may turn the value down. The period then stays not given, while the value is still
    // returned, and Run tells the two outcomes apart by that.
    if (measured) arguments.SetNumber("period", *measured);
    return measured;
}

// Writes the picture first and then the table. It stops at the first failure, so a picture that
// fails leaves no table, while a table that fails leaves the finished picture in place.
int WriteOutputs(const AnalysisDescriptor& analysis, const AnalysisPicture* picture, const Outputs& outputs,
                 const AnalysisResult& result, std::ostream& err) {
    const std::string creator = "tz4870-cli " + analysis.name;
    std::string problem;
    if (!outputs.plot.empty()) {
        problem = WritePicture(outputs.plot, picture->width, picture->height, Qt::white, creator.c_str(),
                               [&](DeviceContext& dc) { picture->draw(result, dc); });
        if (!problem.empty()) {
            err << creator << ": cannot write '" << outputs.plot << "': " << problem << '\n';
            return kExitFile;
        }
    }
    if (!outputs.csv.empty()) {
        problem = WriteWholeFile(outputs.csv, picture->csv(result));
        if (!problem.empty()) {
            err << creator << ": cannot write '" << outputs.csv << "': " << problem << '\n';
            return kExitFile;
        }
    }
    return kExitOk;
}

// Carries one command from its arguments to its exit status. The steps are ordered so that usage
// errors and refused outputs come before any long reading, and nothing reaches `out` until the
// output files are written.
int Run(const AnalysisDescriptor& analysis, const std::vector<std::string>& args, std::ostream& out,
        std::ostream& err) {
    const AnalysisPicture* picture = FindAnalysisPicture(analysis.name);
    AnalysisArguments arguments = analysis.Arguments();
    Outputs outputs;
    if (!Parse(analysis, picture, args, arguments, outputs, err)) return kExitUsage;
    // Every output is checked against every input, not just the first, before any data is read.
    // Two inputs with both --plot and --csv make four checks; the first refusal gives the exit
    // status.
    for (const std::string* output : {&outputs.plot, &outputs.csv}) {
        if (output->empty()) continue;
        for (const std::string& input : outputs.inputs) {
            if (const int refused = CheckOutput(analysis.name, *output, input, outputs.force, err))
                return refused;
        }
    }
    const std::string prefix = "tz4870-cli " + analysis.name + ": ";
    AnalysisRecord record;
    // Filled when the analysis calls record.read. It is declared outside the try block because the
    // warning about unread codes needs it after success and after a refusal alike.
    DataFileCodeCount counts;
    const std::vector<std::filesystem::path> paths(outputs.inputs.begin(), outputs.inputs.end());
    // Has to outlive RunAnalysis, since the callbacks below hold references to it.
    std::optional<HdfRecordSet> records;
    AnalysisResult result;
    try {
        // HDF5 records are opened once: their times give the period, they
        // stream the codes, and they are read again by position where an
        // analysis needs it, so nothing of them is copied.
        if (std::all_of(paths.begin(), paths.end(), IsHdfRecordPath)) {
            // One file of another kind sends the whole set down the other branch. Parse has made
            // sure there is at least one path, so the test is not met by an empty list.
            records.emplace(paths);
            record.read = [&](const std::function<void(std::int64_t)>& announce,
                              const AnalysisRecord::Blocks& visit) {
                counts = ReadRecordSetCodes(*records, announce, visit);
            };
            record.readAt = [&](std::int64_t first, std::span<std::int32_t> out) {
                records->ReadCodes(first, out);
            };
        } else {
            // Here readAt is left unset: this branch offers the codes as a stream only.
            record.read = [&](const std::function<void(std::int64_t)>& announce,
                              const AnalysisRecord::Blocks& visit) {
                counts = ReadDataFileSetCodes(paths, announce, visit);
            };
        }
        // Comes before the check for a missing period, because the record's own times may supply
        // what --plot or --csv needs.
        const std::optional<double> measuredMs = MeasuredPeriod(records, arguments);
        // Known only once the files are open: whether the record has its own.
        if (picture && picture->needsPeriod && !arguments.Number("period") &&
            !(outputs.plot.empty() && outputs.csv.empty())) {
            err << prefix
                << (outputs.plot.empty() ? "--csv needs --period for the averaging times"
                                         : "--plot needs --period for the time axis")
                << " (see --help)\n";
            return kExitUsage;
        }
        // A measured value is set only when no --period was given, so a period given at this point
        // is the measured one. In the other branch the rule did not take it, and the analysis goes
        // on without a period.
        if (measuredMs && arguments.Given("period")) {
            err << prefix << "period " << FormatNumber(*measuredMs, 6)
                << " ms, the mean interval of the record's host times (--period gives another)\n";
        } else if (measuredMs) {
            err << prefix << "the record's host times space its samples " << FormatNumber(*measuredMs, 6)
                << " ms apart, which no period can be (" << FormatNumber(rules::kAnalysisPeriodMs.lowest)
                << " to " << FormatNumber(rules::kAnalysisPeriodMs.highest)
                << " ms): analysed without one (--period gives one)\n";
        }
        // Resolution, reference voltage and span come from the first file's header and apply to
        // the whole set.
        const Recording recording = Recording::FromHeader(outputs.input);
        record.bits = recording.board.resolutionBits;
        record.refVoltage = recording.refVoltage;
        record.span = recording.board.spanFactor;
        result = RunAnalysis(analysis, record, arguments);
    } catch (const DataFileFormatError&) {
        err << prefix << "'" << outputs.input << "' is not a data file\n";
        return kExitFile;
    } catch (const DataFileError& error) {
        err << prefix << error.what() << '\n';
        return kExitFile;
    } catch (const RuleFailure& failure) {
        // A refusal can come after the codes were read, so what could not be read is still
        // reported, ahead of the reason.
        WarnUnreadCodes(analysis.name, counts, err);
        // An empty record is reported with the file's name; other refusals bring their own text.
        if (failure.Kind() == FailureKind::EmptyRecord) {
            err << prefix << "no samples in '" << outputs.input << "'\n";
        } else {
            err << prefix << failure.what() << '\n';
        }
        return ExitStatusOf(failure.Kind());
    }
    WarnUnreadCodes(analysis.name, counts, err);
    // Returning here leaves `out` empty, so a failed write is not followed by a result that looks
    // complete.
    if (const int failed = WriteOutputs(analysis, picture, outputs, result, err)) return failed;
    if (outputs.json) {
        PrintJson(result, out);
    } else {
        PrintText(result, out);
    }
    return kExitOk;
}

}  // namespace

// Builds each command's help at once, which is why the pictures have to be registered by now: one
// added later would be missing from the usage text, though Run looks the picture up again.
void RegisterAnalysisCommands() {
    for (const AnalysisDescriptor* analysis : Analyses()) {
        CliCommands().push_back(CliCommand{
            analysis->name, analysis->summary, Usage(*analysis, FindAnalysisPicture(analysis->name)),
            [analysis](const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
                return Run(*analysis, args, out, err);
            }});
    }
}

}  // namespace tz4870
