#include "platform/usb/UsbDriver.h"

#include <cstdlib>
#include <string>

#include "platform/usb/SerialUsbDriver.h"
#include "platform/usb/SimulatedUsbDriver.h"

namespace tz4870 {

std::shared_ptr<UsbDriver> MakeUsbDriverFromEnvironment() {
    const char* simulate = std::getenv("TZ4870_SIMULATE");
    if (simulate != nullptr && *simulate != '\0' && std::string(simulate) != "0") {
        const SimulationConfig config = SimulationConfig::Parse(simulate);
        auto driver = std::make_shared<SimulatedUsbDriver>(SimClock::Mode::Real);
        driver->AddController(config);
        return driver;
    }
    const char* ports = std::getenv("TZ4870_PORTS");
    return std::make_shared<SerialUsbDriver>(ports != nullptr ? ports : "");
}

}  // namespace tz4870
