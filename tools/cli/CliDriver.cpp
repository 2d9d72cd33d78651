/*
 * Holds what the commands share: choosing the driver, turning errors into messages and exit
 * statuses, parsing numbers, reading data files, checking output paths and preparing Qt for
 * drawing. The helpers write their messages to the err stream they are given and answer with a
 * status, a null pointer or an empty optional, so a caller need only stop and return. The three
 * data file readers go through ReadingDataFile, which runs the actual read and turns its file
 * errors into messages.
 */
#include "tools/cli/CliDriver.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <algorithm>
#include <ostream>
#include <stdexcept>

#include "acquisition/Exceptions.h"
#include "acquisition/SampleWindow.h"
#include "datafiles/DataFileError.h"
#include "datafiles/DataFileFormatError.h"
#include "datafiles/DataFileReader.h"
#include "datafiles/RecordLoad.h"
#include "platform/text/NumberText.h"
#include "platform/usb/OpenFailures.h"
#include "platform/usb/SelectedDeviceUsbDriver.h"
#include "rules/OutputPath.h"
#include "session/DeviceManager.h"

namespace tz4870 {

std::shared_ptr<UsbDriver> MakeCliDriver(std::ostream& err, const std::optional<std::string>& device) {
    try {
        // Only invalid_argument counts as a bad configuration. Other exceptions pass on to the
        // caller.
        return DeviceManager::ForEnvironment()->DriverFor("tz4870-cli", device);
    } catch (const std::invalid_argument& error) {
        err << error.what() << '\n';
        return nullptr;
    }
}

int ReportHardwareError(const HardwareException& error, UsbDriver& driver, std::ostream& err) {
    err << error.what() << '\n';
    const FailureKind kind = KindOf(error);
    if (kind == FailureKind::NoDevice) {
        // "No device" after --device or TZ4870_DEVICE chose one: name it,
        // since a typing mistake is the likely cause.
        std::uint32_t count = 0;
        // The cast succeeds only when the driver is the one that shows a single chosen device, and
        // only then is there a serial number to name.
        const auto* selected = dynamic_cast<const SelectedDeviceUsbDriver*>(&driver);
        // The devices are counted afresh, and a failed count proves nothing about the serial
        // number, so the hint needs both success and zero.
        if (selected && driver.CountDevices(count) == kUsbOk && count == 0) {
            err << "no device has the serial number '" << Printable(selected->Selected())
                << "' (see tz4870-cli list)\n";
        }
    }
    if (kind == FailureKind::DeviceOpen) {
        for (const auto& reason : OpenFailures(driver)) err << reason << '\n';
    }
    return ExitStatusOf(kind);
}

std::string Printable(const std::string& text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string printable;
    for (const char c : text) {
        // Through unsigned char, since a plain char may be negative and would then break the
        // comparisons and the index into kHex.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            printable.push_back(c);
        } else {
            // The high half of the byte comes first: a line feed, 0x0A, becomes \x0a, and a
            // backslash, 0x5C, becomes \x5c. Escaping the backslash too keeps the result
            // unambiguous.
            printable += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
        }
    }
    return printable;
}

std::optional<long long> ParseCount(const std::string& text) {
    // Digits only, so a sign, a space or a decimal point is refused. Twelve digits at most,
    // 999999999999, always fit a long long, so stoll cannot throw.
    if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    return std::stoll(text);
}

std::optional<std::int32_t> ParseWholeIn(const std::string& text, long long lowest, long long highest) {
    const auto value = ParseWholeNumber(text);
    // Both ends are included. The cast below keeps the value only if the caller's limits
    // themselves fit 32 bits.
    if (!value || *value < lowest || *value > highest) return std::nullopt;
    return static_cast<std::int32_t>(*value);
}

namespace {

// What `read` found in the data file `path`, the lines read as 0 told;
// nothing after telling `err` why the file cannot be read.
template <typename Counts>
std::optional<Counts> ReadingDataFile(const std::string& command, const std::string& path,
                                      const std::function<Counts()>& read, std::ostream& err) {
    try {
        // The read runs inside the try, so that whatever file error it throws is told here. The
        // warning about unread codes comes only after a complete read.
        const Counts counts = read();
        WarnUnreadCodes(command, counts, err);
        return counts;
    } catch (const DataFileFormatError& error) {
        // Of several files, the one that is not.
        err << "tz4870-cli " << command << ": '" << (error.Path().empty() ? path : error.Path().string())
            << "' is not a data file\n";
    } catch (const DataFileError& error) {
        err << "tz4870-cli " << command << ": " << error.what() << '\n';
    }
    return std::nullopt;
}

}  // namespace

std::optional<LoadedCounts> LoadDataFileFor(const std::string& command, const std::string& path,
                                            SampleWindow& window, std::ostream& err) {
    return ReadingDataFile<LoadedCounts>(
        command, path,
        [&] {
            // Loaded in full before the window is touched, so a file that cannot be read leaves
            // the window as it was.
            const LoadedCodes loaded = LoadRecord(path, window.Capacity());
            // The capacity is set before the codes go in, so that they are added to a window
            // already of the size the load chose.
            window.SetCapacity(loaded.capacity);
            for (const std::int32_t code : loaded.codes) window.AddSample(code);
            return loaded.counts;
        },
        err);
}

std::optional<LoadedCounts> LoadDataFilesFor(const std::string& command,
                                             const std::vector<std::string>& paths, SampleWindow& window,
                                             std::ostream& err) {
    const std::vector<std::filesystem::path> files(paths.begin(), paths.end());
    return ReadingDataFile<LoadedCounts>(
        command, paths.front(),
        [&] {
            const LoadedCodes loaded = LoadRecordSet(files, window.Capacity());
            window.SetCapacity(loaded.capacity);
            for (const std::int32_t code : loaded.codes) window.AddSample(code);
            return loaded.counts;
        },
        err);
}

std::optional<DataFileCodeCount> ReadDataFileSetCodesFor(
    const std::string& command, const std::vector<std::string>& paths,
    const std::function<void(std::span<const std::int32_t>)>& visit, std::ostream& err) {
    const std::vector<std::filesystem::path> files(paths.begin(), paths.end());
    return ReadingDataFile<DataFileCodeCount>(
        command, paths.front(), [&] { return ReadDataFileSetCodes(files, nullptr, visit); }, err);
}

int CheckOutput(const std::string& command, const std::string& output, const std::string& input, bool force,
                std::ostream& err) {
    // The decision is made from the paths and force alone. This function only words it and turns
    // it into a status.
    const OutputProblem problem = CheckOutputPath(output, input, force);
    const std::string prefix = "tz4870-cli " + command + ": '" + output + "' ";
    switch (problem) {
        case OutputProblem::None:
            return kExitOk;
        case OutputProblem::IsInput:
            err << prefix << "is the input file; choose another output\n";
            break;
        case OutputProblem::IsFolder:
            err << prefix << "is a folder; name a file in it\n";
            break;
        case OutputProblem::NotRegular:
            err << prefix << "is not a regular file\n";
            break;
        case OutputProblem::Exists:
            err << prefix << "exists; add --force to replace it\n";
            break;
    }
    // Reached by every problem but None, which has already returned.
    return ExitStatusOf(KindOf(problem));
}

void WarnUnreadCodes(const std::string& command, std::int32_t notNumbers, std::int32_t outOfRange,
                     const CodeLimits& limits, std::ostream& err) {
    // The two counts are independent: both lines, one or none may be written.
    if (notNumbers > 0) err << "tz4870-cli " << command << ": " << NotNumbersMessage(notNumbers) << '\n';
    if (outOfRange > 0) {
        err << "tz4870-cli " << command << ": " << OutOfRangeMessage(outOfRange, limits) << '\n';
    }
}

void EnsureGuiApplication() {
    // Qt allows one application object per process, so a second call, or one made after another
    // part created it, changes nothing.
    if (QCoreApplication::instance()) return;
    // The environment must be complete before the application is built below, since Qt reads it
    // while starting. Values the user has set are left alone.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
        // Outside a desktop session (cron, ssh, a service) Qt would fall back
        // to this very folder, with a warning on stderr for every picture.
        const std::string folder = QDir::tempPath().toStdString() + "/runtime-" + std::to_string(::getuid());
        ::mkdir(folder.c_str(), 0700);
        struct stat status {};
        // lstat does not follow a symbolic link, so a link at this path fails the folder test. The
        // folder must also belong to this user with mode exactly 0700, otherwise the variable
        // stays unset.
        if (::lstat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::getuid() &&
            (status.st_mode & 0777) == 0700) {
            qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(folder));
        }
    }
    // QGuiApplication keeps references to argc and argv for as long as it lives, so they are
    // static rather than local.
    static int argc = 1;
    static char name[] = "tz4870-cli";
    static char* argv[] = {name, nullptr};
    // Never deleted, so it stays valid for all later drawing until the process ends.
    static QGuiApplication* application = new QGuiApplication(argc, argv);
    (void)application;
}

}  // namespace tz4870
