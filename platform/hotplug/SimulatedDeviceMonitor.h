#pragma once

#include <memory>
#include <mutex>

#include "platform/hotplug/DeviceMonitor.h"

namespace tz4870 {

class UsbPlugNotifier;

// Turns the simulated backend's plug and unplug announcements into device
// events. Keeps the notifier alive for as long as it listens.
class SimulatedDeviceMonitor : public DeviceMonitor {
  public:
    explicit SimulatedDeviceMonitor(std::shared_ptr<UsbPlugNotifier> notifier);
    ~SimulatedDeviceMonitor() override;

    void Start(Listener listener) override;
    void Stop() override;

  private:
    struct Shared {
        std::mutex mutex;
        Listener listener;
    };

    std::shared_ptr<UsbPlugNotifier> notifier;
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();
    int listenerId = 0;
};

}  // namespace tz4870
