#include "tools/cli/CliDriver.h"

#include <ostream>
#include <stdexcept>

#include "acquisition/Exceptions.h"

std::shared_ptr<UsbDriver> MakeCliDriver(std::ostream& err) {
    try {
        return MakeUsbDriverFromEnvironment();
    } catch (const std::invalid_argument& error) {
        err << error.what() << '\n';
        return nullptr;
    }
}

int ReportHardwareError(const HardwareException& error, std::ostream& err) {
    err << error.what() << '\n';
    if (dynamic_cast<const NoControllerException*>(&error) != nullptr) return 3;
    if (dynamic_cast<const NoDaughterBoardException*>(&error) != nullptr) return 4;
    if (dynamic_cast<const OpenDeviceException*>(&error) != nullptr) return 5;
    if (dynamic_cast<const ReadDataException*>(&error) != nullptr) return 6;
    if (dynamic_cast<const ResetException*>(&error) != nullptr) return 7;
    return 1;
}

std::optional<long long> ParseCount(const std::string& text) {
    if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    return std::stoll(text);
}
