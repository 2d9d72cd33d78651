/*
 * Host calls find a device by handle, index or serial number under one mutex and pass the work to
 * its virtual controller, along with the time on that device's clock. An open issues a fresh
 * handle, which reads, writes and settings need until it is closed. An unplug leaves an open
 * handle in place but marks it stale, so that input and output on it fail until the host closes it
 * or opens the device again. Plug listeners have a mutex of their own and are called with neither
 * lock held.
 */
#include "sim/SimulatedUsbDriver.h"

#include <algorithm>

namespace tz4870 {

namespace {
constexpr const char* kDescription = "HX814 USB-SPI (simulated)";
}

SimulatedUsbDriver::SimulatedUsbDriver(SimClock::Mode mode) : clock(mode) {}

std::string SimulatedUsbDriver::AddController(const SimulationConfig& config) {
    return Add(config, false);
}

std::string SimulatedUsbDriver::AddControllerWithOwnClock(const SimulationConfig& config) {
    return Add(config, true);
}

std::string SimulatedUsbDriver::Add(const SimulationConfig& config, bool ownClock) {
    std::lock_guard lock(mutex);
    // The number is taken before the fault is checked, so a controller that is not listed still
    // shifts the serial numbers of those added after it.
    const std::string serial = SimulatedSerialNumber(controllersAdded++);
    if (config.faults.noDevice) return {};
    Device device;
    device.serialNumber = serial;
    device.controller = std::make_unique<VirtualController>(config);
    if (ownClock) {
        device.ownClock =
            std::make_unique<SimClock>(config.virtualClock ? SimClock::Mode::Virtual : SimClock::Mode::Real);
    }
    // This pointer stays valid when the vector grows and moves its devices: an own clock lives on
    // the heap, and the shared one is a member of the driver.
    device.clock = ownClock ? device.ownClock.get() : &clock;
    devices.push_back(std::move(device));
    return serial;
}

SimClock& SimulatedUsbDriver::ClockOf(const std::string& serialNumber) {
    std::lock_guard lock(mutex);
    Device* device = BySerial(serialNumber);
    // An unknown serial number gets the shared clock, so a sleep asked for with one still passes
    // time there.
    return device != nullptr ? *device->clock : clock;
}

void SimulatedUsbDriver::Unplug(const std::string& serialNumber) {
    SetPresent(serialNumber, false);
}

void SimulatedUsbDriver::Plug(const std::string& serialNumber) {
    SetPresent(serialNumber, true);
}

void SimulatedUsbDriver::SwapBoard(const std::string& serialNumber, const SimulationConfig& config) {
    std::lock_guard lock(mutex);
    Device* device = BySerial(serialNumber);
    if (device == nullptr) return;
    device->controller = std::make_unique<VirtualController>(config);
    // The host keeps its handle through a swap and will not open again, so the new controller has
    // to be told here that it is already open. A stale handle does not count, as the next open
    // will tell it.
    if (device->handle != kNoUsbHandle && !device->stale) device->controller->Opened();
}

void SimulatedUsbDriver::SetPresent(const std::string& serialNumber, bool present) {
    {
        std::lock_guard lock(mutex);
        Device* device = BySerial(serialNumber);
        // Plugging in a device that is already present, or unplugging an absent one, changes
        // nothing and announces nothing.
        if (device == nullptr || device->present == present) return;
        device->present = present;
        if (!present) {
            // Only a handle that was open at the unplug turns stale. Plugging back in does not
            // clear the mark, so the host must open the device again before it can read or write.
            device->stale = device->handle != kNoUsbHandle;
            device->controller->Purge();
        } else {
            device->controller->Replugged();
        }
    }
    // Announced after the lock is released, since a listener may well call back into the driver,
    // and the mutex is not recursive.
    Notify(serialNumber, present);
}

void SimulatedUsbDriver::Notify(const std::string& serialNumber, bool arrived) {
    // The listeners are copied and then called unlocked, so that one of them can add or remove
    // listeners without deadlocking on the list's mutex.
    std::vector<Listener> toCall;
    {
        std::lock_guard lock(listenerMutex);
        for (const auto& [id, listener] : listeners) toCall.push_back(listener);
    }
    for (const auto& listener : toCall) listener(serialNumber, arrived);
}

int SimulatedUsbDriver::AddPlugListener(Listener listener) {
    std::lock_guard lock(listenerMutex);
    const int id = nextListenerId++;
    listeners.emplace(id, std::move(listener));
    return id;
}

void SimulatedUsbDriver::RemovePlugListener(int id) {
    std::lock_guard lock(listenerMutex);
    listeners.erase(id);
}

SimulatedUsbDriver::DeviceStats SimulatedUsbDriver::Stats(const std::string& serialNumber) const {
    std::lock_guard lock(mutex);
    DeviceStats stats;
    const Device* device = BySerial(serialNumber);
    if (device == nullptr) return stats;
    stats.opens = device->opens;
    stats.closes = device->closes;
    stats.failedOpens = device->failedOpens;
    // A stale handle still counts as open until the host closes it.
    stats.open = device->handle != kNoUsbHandle;
    stats.present = device->present;
    stats.samplesServed = device->controller->SamplesServed();
    stats.resyncBlocks = device->controller->ResyncBlocks();
    stats.hellosSent = device->controller->HellosSent();
    stats.mostSamplesOwed = device->controller->MostSamplesOwed();
    stats.readTimeoutMs = device->readTimeoutMs;
    stats.writeTimeoutMs = device->writeTimeoutMs;
    stats.eventCharEnabled = device->eventCharEnabled;
    return stats;
}

SimulatedUsbDriver::Device* SimulatedUsbDriver::ByHandle(UsbHandle handle) {
    // Closed devices all hold this value as their handle, so without the check a search for it
    // would return the first closed one.
    if (handle == kNoUsbHandle) return nullptr;
    for (auto& device : devices) {
        if (device.handle == handle) return &device;
    }
    return nullptr;
}

SimulatedUsbDriver::Device* SimulatedUsbDriver::ByIndex(std::uint32_t index) {
    for (auto& device : devices) {
        if (!device.present) continue;
        // Absent devices use up no index. With the first of three unplugged, index 1 means the
        // third, so an index holds only until the next plug or unplug.
        if (index-- == 0) return &device;
    }
    return nullptr;
}

SimulatedUsbDriver::Device* SimulatedUsbDriver::BySerial(const std::string& serialNumber) {
    for (auto& device : devices) {
        if (device.serialNumber == serialNumber) return &device;
    }
    return nullptr;
}

const SimulatedUsbDriver::Device* SimulatedUsbDriver::BySerial(const std::string& serialNumber) const {
    // The cast is sound because the lookup changes nothing, and the result goes back to being
    // const on return.
    return const_cast<SimulatedUsbDriver*>(this)->BySerial(serialNumber);
}

int SimulatedUsbDriver::CountDevices(std::uint32_t& count) {
    std::lock_guard lock(mutex);
    count = static_cast<std::uint32_t>(
        std::count_if(devices.begin(), devices.end(), [](const Device& d) { return d.present; }));
    return kUsbOk;
}

int SimulatedUsbDriver::GetDescription(std::uint32_t index, std::string& description) {
    std::lock_guard lock(mutex);
    if (ByIndex(index) == nullptr) return kUsbDeviceNotFound;
    description = kDescription;
    return kUsbOk;
}

int SimulatedUsbDriver::GetSerialNumber(std::uint32_t index, std::string& serialNumber) {
    std::lock_guard lock(mutex);
    const Device* device = ByIndex(index);
    if (device == nullptr) return kUsbDeviceNotFound;
    serialNumber = device->serialNumber;
    return kUsbOk;
}

int SimulatedUsbDriver::OpenBySerialNumber(const std::string& serialNumber, UsbHandle& handle) {
    std::lock_guard lock(mutex);
    Device* device = BySerial(serialNumber);
    if (device == nullptr || !device->present) return kUsbDeviceNotFound;
    const int failAfter = device->controller->Config().faults.openFailAfter;
    // One open at a time, as the USB driver allows; a handle left over from
    // before an unplug no longer holds the device.
    if ((device->handle != kNoUsbHandle && !device->stale) ||
        (failAfter >= 0 && device->opens >= failAfter)) {
        ++device->failedOpens;
        return kUsbDeviceNotOpened;
    }
    // Handle numbers are not reused, so a handle left from before an unplug stops matching any
    // device here, and calls with it report an invalid handle.
    device->handle = nextHandle++;
    device->stale = false;
    ++device->opens;
    // Timeouts go back to 1000 ms at each open, so values set through an earlier handle do not
    // carry over.
    device->readTimeoutMs = device->writeTimeoutMs = 1000;
    device->controller->SetReadTimeoutMs(device->readTimeoutMs);
    device->controller->Purge();
    device->controller->Opened();
    handle = device->handle;
    return kUsbOk;
}

int SimulatedUsbDriver::Purge(UsbHandle handle, unsigned mask) {
    std::lock_guard lock(mutex);
    Device* device = ByHandle(handle);
    if (device == nullptr) return kUsbInvalidHandle;
    if (device->stale) return kUsbIoError;
    // Only the receive side has anything to discard: a write reaches the controller within the
    // call, so no outgoing bytes are ever held here.
    if ((mask & kUsbPurgeRx) != 0) device->controller->Purge();
    return kUsbOk;
}

int SimulatedUsbDriver::SetTimeouts(UsbHandle handle, std::uint32_t readMs, std::uint32_t writeMs) {
    std::lock_guard lock(mutex);
    Device* device = ByHandle(handle);
    if (device == nullptr) return kUsbInvalidHandle;
    device->readTimeoutMs = readMs;
    device->writeTimeoutMs = writeMs;
    device->controller->SetReadTimeoutMs(readMs);
    return kUsbOk;
}

int SimulatedUsbDriver::SetChars(UsbHandle handle, char eventChar, bool eventEnabled, char, bool) {
    std::lock_guard lock(mutex);
    Device* device = ByHandle(handle);
    if (device == nullptr) return kUsbInvalidHandle;
    // Recorded for the statistics only. The event character counts as enabled just when it is a
    // newline, and the error character is ignored.
    device->eventCharEnabled = eventEnabled && eventChar == '\n';
    return kUsbOk;
}

int SimulatedUsbDriver::Write(UsbHandle handle, const void* data, std::size_t count, std::size_t& written) {
    written = 0;
    // The received data can itself trigger the unplug fault. The serial number is carried out of
    // the locked block because Unplug takes the same mutex and would deadlock inside it.
    std::string unplugged;
    {
        std::lock_guard lock(mutex);
        Device* device = ByHandle(handle);
        if (device == nullptr) return kUsbInvalidHandle;
        if (device->stale || !device->present) return kUsbIoError;
        device->controller->Receive(data, count, device->clock->NowUs());
        written = count;
        if (device->controller->Unplugged()) unplugged = device->serialNumber;
    }
    if (!unplugged.empty()) {
        Unplug(unplugged);
        return kUsbIoError;
    }
    return kUsbOk;
}

int SimulatedUsbDriver::Read(UsbHandle handle, void* buffer, std::size_t count, std::size_t& received) {
    received = 0;
    std::unique_lock lock(mutex);
    Device* device = ByHandle(handle);
    if (device == nullptr) return kUsbInvalidHandle;
    // Devices are never removed, so their clocks outlive the unlocked waits.
    SimClock& deviceClock = *device->clock;
    // The timeout is fixed once for the whole read, in microseconds on the device's own clock:
    // 1000 ms puts the deadline 1,000,000 after now.
    const std::int64_t deadline =
        deviceClock.NowUs() + static_cast<std::int64_t>(device->readTimeoutMs) * 1000;
    for (;;) {
        // Looked up afresh on each pass. While the lock was free, another thread may have closed
        // or unplugged the device, or added one, which can move the vector's elements and leave
        // the old pointer dangling.
        device = ByHandle(handle);
        if (device == nullptr) return kUsbInvalidHandle;
        if (device->stale || !device->present) return kUsbIoError;
        const std::int64_t now = deviceClock.NowUs();
        const std::size_t available = device->controller->Available(now);
        // Reaching the deadline is not an error: the call succeeds with whatever has arrived,
        // possibly nothing, so the caller must check the received count.
        if (available >= count || now >= deadline) {
            received = device->controller->Take(buffer, count, now);
            return kUsbOk;
        }
        const std::int64_t arrival = device->controller->ArrivalOf(count);
        // A negative arrival gives no time to wake at, so the read sleeps to the deadline.
        // Otherwise it wakes at the earlier of the two: bytes due in 3 ms end a 1000 ms wait after
        // 3 ms.
        const std::int64_t wake = arrival < 0 ? deadline : std::min(arrival, deadline);
        // The sleep must run unlocked, or a real-time wait would block calls on the other devices
        // as well, along with any write, close or unplug of this one.
        lock.unlock();
        deviceClock.SleepUntilUs(wake);
        lock.lock();
    }
}

int SimulatedUsbDriver::GetQueueStatus(UsbHandle handle, std::size_t& receiveQueue) {
    receiveQueue = 0;
    std::lock_guard lock(mutex);
    Device* device = ByHandle(handle);
    if (device == nullptr) return kUsbInvalidHandle;
    if (device->stale || !device->present) return kUsbIoError;
    receiveQueue = device->controller->Available(device->clock->NowUs());
    return kUsbOk;
}

int SimulatedUsbDriver::Close(UsbHandle handle) {
    std::lock_guard lock(mutex);
    Device* device = ByHandle(handle);
    if (device == nullptr) return kUsbInvalidHandle;
    // Closing works on a stale or absent device too, which is how a host gives up its handle after
    // an unplug. A second close with the same handle finds no device and is not counted.
    device->handle = kNoUsbHandle;
    device->stale = false;
    ++device->closes;
    return kUsbOk;
}

void SimulatedUsbDriver::SleepMs(const std::string& serialNumber, std::uint32_t ms) {
    ClockOf(serialNumber).SleepForUs(static_cast<std::int64_t>(ms) * 1000);
}

bool SimulatedUsbDriver::SleepUnlessStopped(const std::string& serialNumber, std::uint32_t ms,
                                            LinkStop& stop) {
    // A real clock is the system's time, on which the stop can be waited for.
    if (ClockOf(serialNumber).GetMode() == SimClock::Mode::Real)
        return stop.WaitFor(std::chrono::milliseconds(ms));
    return UsbDriver::SleepUnlessStopped(serialNumber, ms, stop);
}

std::chrono::microseconds SimulatedUsbDriver::Now() const {
    // Reads the shared clock only; sleeps on a controller with its own clock do not show here.
    return std::chrono::microseconds(clock.NowUs());
}

}  // namespace tz4870
