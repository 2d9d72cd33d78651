#include "tools/cli/CliDriver.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <ostream>
#include <stdexcept>

#include "acquisition/Exceptions.h"
#include "acquisition/SampleWindow.h"
#include "datafiles/DataFileError.h"
#include "datafiles/DataFileFormatError.h"
#include "datafiles/DataFileReader.h"
#include "platform/text/NumberText.h"
#include "platform/usb/OpenFailures.h"

namespace tz4870 {

std::shared_ptr<UsbDriver> MakeCliDriver(std::ostream& err, const std::optional<std::string>& device) {
    try {
        return MakeUsbDriverFromEnvironment(device);
    } catch (const std::invalid_argument& error) {
        err << error.what() << '\n';
        return nullptr;
    }
}

int ReportHardwareError(const HardwareException& error, UsbDriver& driver, std::ostream& err) {
    err << error.what() << '\n';
    if (dynamic_cast<const NoControllerException*>(&error) != nullptr) return 3;
    if (dynamic_cast<const NoDaughterBoardException*>(&error) != nullptr) return 4;
    if (dynamic_cast<const OpenDeviceException*>(&error) != nullptr) {
        for (const auto& reason : OpenFailures(driver)) err << reason << '\n';
        return 5;
    }
    if (dynamic_cast<const ReadDataException*>(&error) != nullptr) return 6;
    if (dynamic_cast<const ResetException*>(&error) != nullptr) return 7;
    return 1;
}

std::string Printable(const std::string& text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string printable;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            printable.push_back(c);
        } else {
            printable += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
        }
    }
    return printable;
}

std::optional<long long> ParseCount(const std::string& text) {
    if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    return std::stoll(text);
}

std::optional<std::int32_t> ParseWholeIn(const std::string& text, long long lowest, long long highest) {
    const auto value = ParseWholeNumber(text);
    if (!value || *value < lowest || *value > highest) return std::nullopt;
    return static_cast<std::int32_t>(*value);
}

bool LoadDataFileFor(const std::string& command, const std::string& path, SampleWindow& window,
                     std::ostream& err) {
    try {
        LoadDataFile(path, window);
        return true;
    } catch (const DataFileFormatError&) {
        err << "tz4870-cli " << command << ": '" << path << "' is not a data file\n";
    } catch (const DataFileError& error) {
        err << "tz4870-cli " << command << ": " << error.what() << '\n';
    }
    return false;
}

void EnsureGuiApplication() {
    if (QCoreApplication::instance()) return;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "tz4870-cli";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* application = new QGuiApplication(argc, argv);
    (void)application;
}

}  // namespace tz4870
