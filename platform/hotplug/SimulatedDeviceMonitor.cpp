#include "platform/hotplug/SimulatedDeviceMonitor.h"

#include <utility>

#include "platform/usb/UsbPlugNotifier.h"

namespace tz4870 {

SimulatedDeviceMonitor::SimulatedDeviceMonitor(std::shared_ptr<UsbPlugNotifier> notifier)
    : notifier(std::move(notifier)) {}

SimulatedDeviceMonitor::~SimulatedDeviceMonitor() {
    Stop();
}

void SimulatedDeviceMonitor::Start(Listener listener) {
    Stop();
    {
        std::lock_guard lock(shared->mutex);
        shared->listener = std::move(listener);
    }
    // The announcement may come from any thread, even while Stop runs; the
    // shared state's lock makes Stop the last word.
    listenerId = notifier->AddPlugListener([shared = shared](const std::string&, bool arrived) {
        std::lock_guard lock(shared->mutex);
        if (shared->listener) shared->listener(arrived ? DeviceEvent::Arrival : DeviceEvent::RemoveComplete);
    });
}

void SimulatedDeviceMonitor::Stop() {
    {
        std::lock_guard lock(shared->mutex);
        shared->listener = nullptr;
    }
    if (listenerId != 0) {
        notifier->RemovePlugListener(listenerId);
        listenerId = 0;
    }
}

}  // namespace tz4870
