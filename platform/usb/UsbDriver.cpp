#include "platform/usb/UsbDriver.h"

namespace tz4870 {

std::chrono::microseconds UsbDriver::Now() const {
    return std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

std::string UsbDriver::OpenFailure(const std::string&) const {
    return {};
}

}  // namespace tz4870
