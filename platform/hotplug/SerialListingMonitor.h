#pragma once

#include <chrono>
#include <memory>

#include "platform/hotplug/DeviceMonitor.h"

namespace tz4870 {

class SerialUsbDriver;

// The system's monitor as the serial backend needs it: the backend keeps its
// listing between searches, and every device event marks that listing out of
// date before the listener hears of the event, so that the search the event
// sets off reads the devices afresh. Where the system reports nothing, the
// listing is still read again every kFallbackRefresh.
class SerialListingMonitor : public DeviceMonitor {
  public:
    static constexpr std::chrono::seconds kFallbackRefresh{2};

    SerialListingMonitor(std::unique_ptr<DeviceMonitor> system, std::shared_ptr<SerialUsbDriver> serial);

    void Start(Listener listener) override;
    void Stop() override;

  private:
    std::unique_ptr<DeviceMonitor> system;
    std::shared_ptr<SerialUsbDriver> serial;
};

}  // namespace tz4870
