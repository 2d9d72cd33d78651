#include "tools/cli/CommonOptions.h"

#include <algorithm>

#include "platform/text/NumberText.h"
#include "tools/cli/CliDriver.h"
#include "tools/cli/CliOptions.h"
#include "tools/cli/PictureFile.h"

namespace tz4870 {

namespace {

std::optional<double> NumberIn(const std::string& text, double lowest, double highest) {
    const auto value = ParseFiniteNumber(text);
    if (!value || *value < lowest || *value > highest) return std::nullopt;
    return value;
}

// Below a microsecond the rate would overflow to nothing useful; above an
// hour a run of codes is no longer a noise measurement.
// The codes of the widest converter, 20 bits, as the window's fields take
// them for such a part.
constexpr long long kWidestCodeRange = 1 << 20;

constexpr double kShortestPeriodMs = 0.001;
constexpr double kLongestPeriodMs = 3600000.0;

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
        return CliOptions::Store(output, name.empty() ? std::nullopt : std::optional(name),
                                 "-o needs a file name (see --help)");
    });
}

void AddForceOption(CliOptions& options, bool& force) {
    options.Flag("-f,--force", force);
}

void AddRefOption(CliOptions& options, std::optional<double>& ref) {
    options.Value("--ref", [&ref](const std::string& volts) {
        return CliOptions::Store(ref, NumberIn(volts, 0, 10.5),
                                 "--ref needs a voltage from 0 to 10.5 (see --help)");
    });
}

void AddBitsOption(CliOptions& options, std::optional<std::int32_t>& bits) {
    options.Value("--bits", [&bits](const std::string& text) {
        return CliOptions::Store(bits, ParseWholeIn(text, 12, 20),
                                 "--bits needs a resolution from 12 to 20 (see --help)");
    });
}

void AddBinWidthOption(CliOptions& options, std::int32_t& binWidth) {
    options.Value("--bin-width", [&binWidth](const std::string& codes) {
        return CliOptions::Store(binWidth, ParseWholeIn(codes, 1, kWidestCodeRange),
                                 "--bin-width needs a number of codes from 1 to 1048576 (see --help)");
    });
}

void AddCenterOption(CliOptions& options, std::optional<std::int32_t>& center) {
    options.Value("--center", [&center](const std::string& code) {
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
    options.Value("--period", [&periodMs](const std::string& ms) {
        const auto period = ParseFiniteNumber(ms);
        return CliOptions::Store(
            periodMs,
            period && *period >= kShortestPeriodMs && *period <= kLongestPeriodMs ? period : std::nullopt,
            "--period needs milliseconds from 0.001 (1 us) to 3600000 (an hour) (see --help)");
    });
}

void AddPlotOption(CliOptions& options, std::string& plot) {
    options.Value("--plot", [&plot](const std::string& name) {
        return CliOptions::Store(plot, IsPictureName(name) ? std::optional(name) : std::nullopt,
                                 "--plot needs a file name ending in .png or .pdf (see --help)");
    });
}

}  // namespace tz4870
