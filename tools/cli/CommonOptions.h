#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "display/DisplayUnits.h"

namespace tz4870 {

class CliOptions;

// Options that several commands take, each declared once with its message.

// --device SERIAL: identify (once).
void AddDeviceOption(CliOptions& options, std::optional<std::string>& device);
// --device SERIAL, as often as there are boards to read together (each
// serial once), and --all: capture and log.
void AddDevicesOption(CliOptions& options, std::vector<std::string>& devices, bool& all);

// -o, --output FILE, never empty.
void AddOutputOption(CliOptions& options, std::string& output);
// -f, --force: replace an existing output file.
void AddForceOption(CliOptions& options, bool& force);

// What a data file's header may lack or the user may overrule: --ref VOLTS
// and --bits B.
void AddRefOption(CliOptions& options, std::optional<double>& ref);
void AddBitsOption(CliOptions& options, std::optional<std::int32_t>& bits);

// --read-ahead N of capture and monitor, by the engine's rule.
void AddReadAheadOption(CliOptions& options, int& readAhead);

// The histogram: --bin-width N and --center C.
void AddBinWidthOption(CliOptions& options, std::int32_t& binWidth);
void AddCenterOption(CliOptions& options, std::optional<std::int32_t>& center);

// --units volts|counts|ppm.
void AddUnitsOption(CliOptions& options, DisplayUnits& units);

// --plot OUT.png|OUT.pdf, the picture an analysis draws.
void AddPlotOption(CliOptions& options, std::string& plot);

// --period MS between the samples of a data file, which holds no times.
void AddPeriodOption(CliOptions& options, std::optional<double>& periodMs);

}  // namespace tz4870
