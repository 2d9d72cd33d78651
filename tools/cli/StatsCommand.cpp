/*
 * Reads one or more data files into a single sample window and reports its count, rounded mean,
 * mean and RMS noise as text or as one JSON object. Options are parsed into locals first, the
 * window is sized from them, and only then are the files loaded into it, so both outputs draw on
 * the same window. The results go to `out`, while refusals and the notice of dropped codes go to
 * `err`, which keeps the output fit for a script.
 */
#include <cstdio>
#include <ostream>

#include "acquisition/SampleWindow.h"
#include "analysis/AnalysisResult.h"
#include "display/DisplayModel.h"
#include "tools/cli/CliCommand.h"
#include "tools/cli/CliDriver.h"
#include "tools/cli/CliOptions.h"

namespace tz4870 {

namespace {

// The upper limit of both options. The refusal, the notice on stderr and the usage text spell the
// number out, so a change here must be made there too.
constexpr long long kMostSamples = 30000;

int Stats(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::vector<std::string> files;
    long long rmsCount = SampleWindow::kDefaultRmsCount;
    long long capacity = SampleWindow::kDefaultCapacity;
    bool json = false;
    CliOptions options("stats", " (see --help)", CliOptions::MissingValue::Check);
    options.Positionals(files);
    options.Flag("--json", json);
    // Both options obey one rule, so they share one handler. It captures the pointer by value
    // because it runs in Parse, after the loop variables are gone; the locals pointed to are still
    // alive then.
    for (const auto& [name, target] :
         {std::pair{"--rms-count", &rmsCount}, std::pair{"--capacity", &capacity}}) {
        options.Value(name, [name, target](const std::string& value) {
            const auto count = ParseCount(value);
            // A number outside the range, such as 0 or 30001, is handed to Store as an empty
            // optional, just like text ParseCount gives nothing for, so both go with the same
            // message.
            return CliOptions::Store(
                *target, count && *count >= 1 && *count <= kMostSamples ? count : std::nullopt,
                std::string(name) + " needs a whole number from 1 to 30000 (see --help)");
        });
    }
    if (!options.Parse(args, err)) return kExitUsage;
    // An empty first name counts as no file at all and is a usage error (2), not a file error (8).
    if (files.empty() || files.front().empty()) {
        options.Fail("FILE is required", err);
        return kExitUsage;
    }

    SampleWindow window;
    // Both counts are at most 30000 by now, so narrowing to 32 bits loses nothing.
    window.SetCapacity(static_cast<std::int32_t>(capacity));
    window.SetRmsCount(static_cast<std::int32_t>(rmsCount));
    const auto counts = LoadDataFilesFor("stats", files, window, err);
    if (!counts) return kExitFile;
    // Only a notice: the statistics of the codes that were kept still follow, and the exit status
    // stays 0.
    if (counts->read > window.Count()) {
        err << "tz4870-cli stats: count is the window's " << window.Count() << " of the file's "
            << counts->read << " codes (the window keeps at most 30000)\n";
    }
    if (json) {
        // The same keys as the text; every figure with all its digits.
        AnalysisResult result;
        result.Add("count", window.Count(), "");
        result.Add("dc", DisplayModel::DcCode(window.Mean()), "codes");
        result.Add("mean", window.Mean(), "codes");
        result.Add("rms", window.RmsNoise(), "codes");
        PrintJson(result, out);
        return kExitOk;
    }
    // The text form shortens the figures: six decimals for the mean, six significant digits for
    // the noise, so 0.123456789 prints as 0.123457 in either.
    char mean[64];
    char rms[64];
    std::snprintf(mean, sizeof mean, "%.6f", window.Mean());
    std::snprintf(rms, sizeof rms, "%g", window.RmsNoise());
    out << "count: " << window.Count() << "\ndc: " << DisplayModel::DcCode(window.Mean())
        << "\nmean: " << mean << "\nrms: " << rms << '\n';
    return kExitOk;
}

// The command line's Run finds the command by this name and prints the usage text itself for
// --help or -h, without calling Stats.
const CliRegistration registration({
    "stats",
    "load a data file as Load Data does and print its statistics",
    "usage: tz4870-cli stats FILE... [--rms-count R] [--capacity C] [--json]\n\n"
    "Loads FILE exactly as the window's Load Data does into a sample window of\n"
    "capacity C (default 1000; raised to the file's count, at most 30000) whose\n"
    "RMS noise covers the last R samples (default 64), and prints:\n\n"
    "  count: samples in the window\n"
    "  dc:    the mean rounded to a code, halves away from zero\n"
    "  mean:  the mean of the window\n"
    "  rms:   the RMS noise in ADC codes\n\n"
    "--json prints one JSON object with the same keys instead.\n"
    "A file of more codes than the window keeps (30000) is said so on stderr.\n"
    "Several FILEs (text or HDF5 records) are one record in order, the window\n"
    "taking its last codes; files of different boards are refused.\n\n"
    "Exit status: 0 done; 2 usage; 8 FILE cannot be opened or is not a data file.\n",
    Stats,
});

}  // namespace

}  // namespace tz4870
