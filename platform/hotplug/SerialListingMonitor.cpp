/*
 * Wraps another monitor and slips a call to the serial driver in front of the listener.
 */
#include "platform/hotplug/SerialListingMonitor.h"

#include <utility>

#include "platform/usb/SerialUsbDriver.h"

namespace tz4870 {

SerialListingMonitor::SerialListingMonitor(std::unique_ptr<DeviceMonitor> system,
                                           std::shared_ptr<SerialUsbDriver> serial)
    : system(std::move(system)), serial(std::move(serial)) {
    // The parameter of the same name is already moved from here; this-> reaches the member.
    this->serial->KeepListing(kFallbackRefresh);
}

void SerialListingMonitor::Start(Listener listener) {
    system->Start([serial = serial, listener = std::move(listener)](DeviceEvent event) {
        serial->ListingChanged();
        listener(event);
    });
}

void SerialListingMonitor::Stop() {
    system->Stop();
}

}  // namespace tz4870
