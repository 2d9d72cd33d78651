#pragma once

#include <atomic>
#include <thread>

#include "platform/hotplug/DeviceMonitor.h"

namespace tz4870 {

// Serial ports coming and going, as udev announces them once its rules have
// run (so the /dev/serial/by-id links the serial backend lists exist). Where
// the program was built without libudev, or udev cannot be reached at run
// time (a container, a system without it), the monitor simply never reports.
class UdevDeviceMonitor : public DeviceMonitor {
  public:
    UdevDeviceMonitor();
    ~UdevDeviceMonitor() override;

    UdevDeviceMonitor(const UdevDeviceMonitor&) = delete;
    UdevDeviceMonitor& operator=(const UdevDeviceMonitor&) = delete;

    void Start(Listener listener) override;
    void Stop() override;

    // Whether events can arrive at all.
    bool Available() const { return available; }

  private:
    void Run(Listener listener);

    bool available = false;
    int wakeFd = -1;
    std::thread thread;
};

}  // namespace tz4870
