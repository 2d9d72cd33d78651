/*
 * Declares the options that several commands share, each as a name and a check that parses the
 * text and either stores the result or returns the message to print. The checks run later, inside
 * CliOptions::Parse, and write through references captured here, so the caller's variables must
 * outlive that call. Checks other than --device's end in CliOptions::Store, which leaves the
 * target alone on a bad value; a repeat there overwrites the earlier value, while --device refuses
 * or collects repeats.
 */
#include "tools/cli/CommonOptions.h"

#include <algorithm>

#include "rules/RequestRules.h"
#include "tools/cli/CliDriver.h"
#include "tools/cli/CliOptions.h"
#include "tools/cli/PictureFile.h"

namespace tz4870 {

namespace {

// The codes of the widest converter, 20 bits, as the window's fields take
// them for such a part.
constexpr long long kWidestCodeRange = 1 << 20;

// "--ref needs a voltage from 0 to 10.5 (see --help)": the rule's words.
void AddRuleOption(CliOptions& options, const char* name, const NumberRule& rule,
                   std::optional<double>& value) {
    // The lambda keeps the name pointer and a reference to the rule, not copies, so both must
    // outlive parsing, as string literals and namespace constants do.
    options.Value(name, [name, &rule, &value](const std::string& text) {
        return CliOptions::Store(value, rule.Parse(text),
                                 std::string(name) + " needs " + rule.needs + " (see --help)");
    });
}

}  // namespace

void AddDeviceOption(CliOptions& options, std::optional<std::string>& device) {
    options.Value(
        "--device",
        [&device](const std::string& serial) {
            // An empty serial would fall back to any device, not to none.
            if (serial.empty())
                return std::optional<std::string>(
                    "--device needs a serial number, not an empty one (see tz4870-cli list)");
            // A second one would otherwise quietly win over the first.
            if (device) return std::optional<std::string>("--device may be given once here");
            // The target doubles as the mark that --device was seen, so it must be empty before
            // parsing.
            device = serial;
            return std::optional<std::string>();
        },
        "--device needs a serial number (see tz4870-cli list)");
}

void AddDevicesOption(CliOptions& options, std::vector<std::string>& devices, bool& all) {
    options.Value(
        "--device",
        [&devices](const std::string& serial) {
            if (serial.empty())
                return std::optional<std::string>(
                    "--device needs a serial number, not an empty one (see tz4870-cli list)");
            // Serials are compared as exact text: A, B, A fails at the third one, and A, B keeps
            // that order in the list.
            if (std::find(devices.begin(), devices.end(), serial) != devices.end())
                return std::optional<std::string>("--device '" + Printable(serial) + "' is given twice");
            devices.push_back(serial);
            return std::optional<std::string>();
        },
        "--device needs a serial number (see tz4870-cli list)");
    options.Flag("--all", all);
}

void AddOutputOption(CliOptions& options, std::string& output) {
    options.Value("-o,--output", [&output](const std::string& name) {
        // An empty name becomes no value, so Store returns the message and output keeps what it
        // held.
        return CliOptions::Store(output, name.empty() ? std::nullopt : std::optional(name),
                                 "-o needs a file name (see --help)");
    });
}

void AddForceOption(CliOptions& options, bool& force) {
    options.Flag("-f,--force", force);
}

void AddRefOption(CliOptions& options, std::optional<double>& ref) {
    AddRuleOption(options, "--ref", rules::kRefVoltage, ref);
}

void AddBitsOption(CliOptions& options, std::optional<std::int32_t>& bits) {
    options.Value("--bits", [&bits](const std::string& text) {
        // The parsed number is narrowed to 32 bits only once the rule has accepted it; a failed
        // parse stays empty and gives the message.
        const auto value = rules::kBits.Parse(text);
        return CliOptions::Store(bits,
                                 value ? std::optional(static_cast<std::int32_t>(*value)) : std::nullopt,
                                 std::string("--bits needs ") + rules::kBits.needs + " (see --help)");
    });
}

void AddReadAheadOption(CliOptions& options, int& readAhead) {
    options.Value("--read-ahead", [&readAhead](const std::string& value) {
        // Both limits and the wording come from kReadAhead, so a change to the rule reaches this
        // check without an edit here.
        return CliOptions::Store(readAhead,
                                 ParseWholeIn(value, static_cast<long long>(rules::kReadAhead.lowest),
                                              static_cast<long long>(rules::kReadAhead.highest)),
                                 "--read-ahead needs " + std::string(rules::kReadAhead.needs) + ", not '" + value + "'");
    });
}

void AddBinWidthOption(CliOptions& options, std::int32_t& binWidth) {
    options.Value("--bin-width", [&binWidth](const std::string& codes) {
        // 1 << 20 is 1048576, the figure spelled out in the message; changing the constant means
        // changing this text and --center's.
        return CliOptions::Store(binWidth, ParseWholeIn(codes, 1, kWidestCodeRange),
                                 "--bin-width needs a number of codes from 1 to 1048576 (see --help)");
    });
}

void AddCenterOption(CliOptions& options, std::optional<std::int32_t>& center) {
    options.Value("--center", [&center](const std::string& code) {
        // The centre may be negative, so the range is mirrored: -1048576 is accepted and -1048577
        // is refused.
        return CliOptions::Store(center, ParseWholeIn(code, -kWidestCodeRange, kWidestCodeRange),
                                 "--center needs a code from -1048576 to 1048576 (see --help)");
    });
}

void AddUnitsOption(CliOptions& options, DisplayUnits& units) {
    options.Value("--units", [&units](const std::string& name) {
        return CliOptions::Store(units, UnitsFromOption(name),
                                 "--units needs volts, counts or ppm (see --help)");
    });
}

void AddPeriodOption(CliOptions& options, std::optional<double>& periodMs) {
    AddRuleOption(options, "--period", rules::kAnalysisPeriodMs, periodMs);
}

void AddPlotOption(CliOptions& options, std::string& plot) {
    options.Value("--plot", [&plot](const std::string& name) {
        // The name's ending is judged during parsing, so a wrong one stops the command before it
        // reads data.
        return CliOptions::Store(plot, IsPictureName(name) ? std::optional(name) : std::nullopt,
                                 "--plot needs a file name ending in .png or .pdf (see --help)");
    });
}

}  // namespace tz4870
