/*
 * Fallbacks for backends that run on the steady clock and neither wait on a stop nor explain
 * failed opens.
 */
#include "platform/usb/UsbDriver.h"

namespace tz4870 {

std::chrono::microseconds UsbDriver::Now() const {
    return std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

bool UsbDriver::SleepUnlessStopped(const std::string& serialNumber, std::uint32_t ms, LinkStop& stop) {
    if (stop.Polled()) return false;
    SleepMs(serialNumber, ms);
    // A stop raised during the sleep is noticed only here, after the full wait.
    return !stop.Polled();
}

std::string UsbDriver::OpenFailure(const std::string&) const {
    return {};
}

}  // namespace tz4870
