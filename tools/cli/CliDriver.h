#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/DataFileCodes.h"
#include "datafiles/DataFileReader.h"
#include "platform/usb/UsbDriver.h"
#include "rules/FailureKind.h"

namespace tz4870 {

class HardwareException;
class SampleWindow;

// Exit statuses shared by the commands.
inline constexpr int kExitOk = 0;
inline const int kExitUsage = ExitStatusOf(FailureKind::Usage);
// A file could not be read or written.
inline const int kExitFile = ExitStatusOf(FailureKind::File);
// The record cannot give the figures asked for.
inline const int kExitData = ExitStatusOf(FailureKind::Analysis);

// The driver the environment selects (TZ4870_SIMULATE, TZ4870_PORTS,
// TZ4870_BAUD), showing only the device listed as `device` when that is given
// and not empty, else the one TZ4870_DEVICE names; null after telling `err`
// why the configuration cannot be used.
std::shared_ptr<UsbDriver> MakeCliDriver(std::ostream& err,
                                         const std::optional<std::string>& device = std::nullopt);

// Prints the error's message and gives the command's exit status, its
// kind's (3 no controller, 4 no supported board, 5 open failure, 6 read
// failure, 7 reset failure). An open failure is followed by why each device `driver` lists
// could not be opened, so that the user learns which port and what to do.
int ReportHardwareError(const HardwareException& error, UsbDriver& driver, std::ostream& err);

// Text a device supplied (serial number, description, part name) fit for a
// terminal: every byte outside printable ASCII, and the backslash, written as
// \xHH, so that a device can neither send escape sequences nor forge lines.
std::string Printable(const std::string& text);

// A non-negative whole number, or nothing.
std::optional<long long> ParseCount(const std::string& text);

// A whole number from `lowest` to `highest`, or nothing.
std::optional<std::int32_t> ParseWholeIn(const std::string& text, long long lowest, long long highest);

// Whether `output` may be written by `command` (exit status 0), else the
// exit status after telling `err` why: it is the input file (2), it exists
// and `force` is not given (8), or it is a folder, a pipe or a device (8),
// which a rename could not replace or which could block for ever.
int CheckOutput(const std::string& command, const std::string& output, const std::string& input, bool force,
                std::ostream& err);

// Tells `err` how many code lines were read as 0 for not being a number, and
// how many numbers were out of the converter's range (`limits`), each on a
// line of its own.
void WarnUnreadCodes(const std::string& command, std::int32_t notNumbers, std::int32_t outOfRange,
                     const CodeLimits& limits, std::ostream& err);
template <typename Counts>
void WarnUnreadCodes(const std::string& command, const Counts& counts, std::ostream& err) {
    WarnUnreadCodes(command, counts.notNumbers, counts.outOfRange, counts.limits, err);
}

// Load Data of `path` into `window` for a command that reads the file, and
// the lines read as 0 told; nothing after telling `err`, as
// "tz4870-cli <command>: ...", why the file is of no use.
std::optional<LoadedCounts> LoadDataFileFor(const std::string& command, const std::string& path,
                                            SampleWindow& window, std::ostream& err);
// The same of several files as one record (LoadRecordSet).
std::optional<LoadedCounts> LoadDataFilesFor(const std::string& command,
                                             const std::vector<std::string>& paths, SampleWindow& window,
                                             std::ostream& err);

// Every code of the data files `paths` as one record, handed to `visit` in
// blocks (ReadDataFileSetCodes) for a command that analyses them, the lines
// read as 0 told; nothing after telling `err`, as "tz4870-cli <command>:
// ...", why a file cannot be read or the files are not one board's. What
// `visit` throws goes on to the caller.
std::optional<DataFileCodeCount> ReadDataFileSetCodesFor(
    const std::string& command, const std::vector<std::string>& paths,
    const std::function<void(std::span<const std::int32_t>)>& visit, std::ostream& err);

// The commands that draw need a Qt GUI application (fonts, PDF, images) but
// no display: without one, the offscreen platform unless QT_QPA_PLATFORM says
// otherwise.
void EnsureGuiApplication();

}  // namespace tz4870
