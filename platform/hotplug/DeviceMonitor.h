#pragma once

#include <functional>
#include <memory>

namespace tz4870 {

class UsbDriver;

// The two device-change events the main window reacts to. They need not be
// about the controller: any device arriving or leaving is reason enough to
// look again.
enum class DeviceEvent { Arrival, RemoveComplete };

// Tells a listener when devices come and go. The listener runs on the
// monitor's own thread and must only pass the news on (post it to the user
// interface thread), never block.
class DeviceMonitor {
  public:
    using Listener = std::function<void(DeviceEvent event)>;

    virtual ~DeviceMonitor() = default;

    // Replaces any earlier listener. Events before Start are not kept.
    virtual void Start(Listener listener) = 0;
    // After Stop returns the listener is not called again.
    virtual void Stop() = 0;
};

// The monitor that fits the driver's backend, under any decorators: the
// simulated backend's own plug events, otherwise the system's (udev on
// Linux; a monitor that never reports where the system offers none). The
// serial backend keeps its listing from then on, refreshed by the system's
// events (see SerialListingMonitor).
std::unique_ptr<DeviceMonitor> MakeDeviceMonitor(const std::shared_ptr<UsbDriver>& driver);

}  // namespace tz4870
