/*
 * Runs one thread that sleeps in poll on two descriptors: the udev monitor's socket, which brings
 * device events, and an eventfd, which Stop writes to end the thread. Start and Stop belong to the
 * owner's side, while the listener is called from Run.
 */
#include "platform/hotplug/UdevDeviceMonitor.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#ifdef TZ4870_HAVE_UDEV
#include <libudev.h>
#endif

namespace tz4870 {

UdevDeviceMonitor::UdevDeviceMonitor() {
#ifdef TZ4870_HAVE_UDEV
    if (udev* context = udev_new()) {
        available = true;
        udev_unref(context);
    }
#endif
    wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

UdevDeviceMonitor::~UdevDeviceMonitor() {
    Stop();
    if (wakeFd >= 0) close(wakeFd);
}

void UdevDeviceMonitor::Start(Listener listener) {
    Stop();
    if (!available || wakeFd < 0) return;
    // Run polls the eventfd but does not read it, so the count Stop wrote is still there. Without
    // this read the new thread would see it and leave at once. The descriptor is non-blocking, so
    // the loop ends when the count is zero.
    std::uint64_t drained = 0;
    while (read(wakeFd, &drained, sizeof drained) > 0) {
    }
    thread = std::thread([this, listener = std::move(listener)] { Run(listener); });
}

// Harmless when no thread was started. It must not be called from the listener, since the thread
// would then join itself.
void UdevDeviceMonitor::Stop() {
    if (!thread.joinable()) return;
    const std::uint64_t one = 1;
    while (write(wakeFd, &one, sizeof one) < 0 && errno == EINTR) {
    }
    thread.join();
}

void UdevDeviceMonitor::Run(Listener listener) {
#ifdef TZ4870_HAVE_UDEV
    std::unique_ptr<udev, decltype(&udev_unref)> context(udev_new(), &udev_unref);
    if (!context) return;
    std::unique_ptr<udev_monitor, decltype(&udev_monitor_unref)> monitor(
        udev_monitor_new_from_netlink(context.get(), "udev"), &udev_monitor_unref);
    if (!monitor) return;
    if (udev_monitor_filter_add_match_subsystem_devtype(monitor.get(), "tty", nullptr) < 0) return;
    if (udev_monitor_enable_receiving(monitor.get()) < 0) return;
    const int monitorFd = udev_monitor_get_fd(monitor.get());

    for (;;) {
        pollfd fds[2] = {{wakeFd, POLLIN, 0}, {monitorFd, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Checked before the device socket, so that a stop wins over events still waiting.
        if (fds[0].revents != 0) return;
        if ((fds[1].revents & POLLIN) == 0) continue;
        std::unique_ptr<udev_device, decltype(&udev_device_unref)> device(
            udev_monitor_receive_device(monitor.get()), &udev_device_unref);
        if (!device) continue;
        const char* action = udev_device_get_action(device.get());
        if (action == nullptr) continue;
        // Other actions, such as "change", are passed over.
        if (std::strcmp(action, "add") == 0)
            listener(DeviceEvent::Arrival);
        else if (std::strcmp(action, "remove") == 0)
            listener(DeviceEvent::RemoveComplete);
    }
#else
    (void)listener;
#endif
}

}  // namespace tz4870
