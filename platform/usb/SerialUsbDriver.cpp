#include "platform/usb/SerialUsbDriver.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#ifdef __linux__
#include <linux/serial.h>
#endif

namespace tz4870 {

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

int RemainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 3600000));
}

// Short, stable and unique enough: an 11-character stand-in for a serial
// number the adapter does not give or that is too long for the link's field.
std::string Fingerprint(char prefix, const std::string& text) {
    std::uint64_t hash = 1469598103934665603ull;
    for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    char buffer[12];
    std::snprintf(buffer, sizeof buffer, "%c%010llX", prefix,
                  static_cast<unsigned long long>(hash & 0xFFFFFFFFFFull));
    return buffer;
}

}  // namespace

SerialUsbDriver::SerialUsbDriver(std::string extraPorts, std::string byIdFolder, std::string sysClassTty)
    : extraPorts(std::move(extraPorts)),
      byIdFolder(std::move(byIdFolder)),
      sysClassTty(std::move(sysClassTty)) {}

SerialUsbDriver::~SerialUsbDriver() {
    for (const auto& [handle, port] : openPorts) ::close(port.fd);
}

std::string SerialUsbDriver::UsbAttribute(const std::string& ttyName, const char* attribute) const {
    std::error_code error;
    fs::path dir = fs::canonical(fs::path(sysClassTty) / ttyName / "device", error);
    // The tty hangs below the USB interface; the device with the strings is
    // the first ancestor that has a vendor id.
    for (int depth = 0; !error && depth < 4 && dir.has_relative_path(); ++depth, dir = dir.parent_path()) {
        if (!fs::exists(dir / "idVendor", error)) continue;
        std::ifstream in(dir / attribute);
        std::string value;
        std::getline(in, value);
        return value;
    }
    return {};
}

std::vector<SerialUsbDriver::Port> SerialUsbDriver::ListPorts() const {
    std::vector<Port> ports;
    std::set<std::string> serials;
    std::set<std::string> targets;
    std::error_code error;

    std::vector<fs::path> links;
    for (fs::directory_iterator it(byIdFolder, error), end; !error && it != end; it.increment(error)) {
        links.push_back(it->path());
    }
    std::sort(links.begin(), links.end());
    for (const auto& link : links) {
        const fs::path target = fs::canonical(link, error);
        if (error || !targets.insert(target.string()).second) continue;
        const std::string ttyName = target.filename().string();
        Port port;
        port.path = target.string();
        port.description = UsbAttribute(ttyName, "product");
        if (port.description.empty()) port.description = link.filename().string();
        port.serialNumber = UsbAttribute(ttyName, "serial");
        if (port.serialNumber.empty() || port.serialNumber.size() > 11 ||
            serials.count(port.serialNumber) != 0) {
            port.serialNumber = Fingerprint('U', link.filename().string());
        }
        serials.insert(port.serialNumber);
        ports.push_back(port);
    }

    std::size_t position = 0;
    std::size_t start = 0;
    while (start <= extraPorts.size()) {
        const std::size_t colon = std::min(extraPorts.find(':', start), extraPorts.size());
        const std::string path = extraPorts.substr(start, colon - start);
        start = colon + 1;
        if (path.empty()) continue;
        ++position;
        // Only ports that exist: a stale entry would otherwise stop the
        // search for a controller with an open failure.
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0 || !S_ISCHR(info.st_mode)) continue;
        const fs::path target = fs::canonical(path, error);
        if (error || !targets.insert(target.string()).second) continue;
        Port port;
        port.path = path;
        port.description = path;
        port.serialNumber = "PORT" + std::to_string(position);
        if (serials.count(port.serialNumber) != 0) port.serialNumber = Fingerprint('P', path);
        serials.insert(port.serialNumber);
        ports.push_back(port);
    }
    return ports;
}

int SerialUsbDriver::CountDevices(std::uint32_t& count) {
    listed = ListPorts();
    count = static_cast<std::uint32_t>(listed.size());
    return kUsbOk;
}

int SerialUsbDriver::GetDescription(std::uint32_t index, std::string& description) {
    if (index >= listed.size()) return kUsbDeviceNotFound;
    description = listed[index].description;
    return kUsbOk;
}

int SerialUsbDriver::GetSerialNumber(std::uint32_t index, std::string& serialNumber) {
    if (index >= listed.size()) return kUsbDeviceNotFound;
    serialNumber = listed[index].serialNumber;
    return kUsbOk;
}

int SerialUsbDriver::OpenBySerialNumber(const std::string& serialNumber, UsbHandle& handle) {
    const auto find = [&] {
        return std::find_if(listed.begin(), listed.end(),
                            [&](const Port& port) { return port.serialNumber == serialNumber; });
    };
    auto port = find();
    if (port == listed.end()) {
        listed = ListPorts();
        port = find();
        if (port == listed.end()) return kUsbDeviceNotFound;
    }
    const int fd = ::open(port->path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return kUsbDeviceNotOpened;
    termios settings{};
    if (::tcgetattr(fd, &settings) != 0) {
        ::close(fd);
        return kUsbDeviceNotOpened;
    }
    ::cfmakeraw(&settings);
    settings.c_cflag |= CLOCAL | CREAD;
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    ::cfsetispeed(&settings, B115200);
    ::cfsetospeed(&settings, B115200);
    if (::tcsetattr(fd, TCSANOW, &settings) != 0) {
        ::close(fd);
        return kUsbDeviceNotOpened;
    }
    // Like the USB driver, one program at a time on a controller.
    ::ioctl(fd, TIOCEXCL);
    handle = nextHandle++;
    openPorts[handle].fd = fd;
    return kUsbOk;
}

SerialUsbDriver::OpenPort* SerialUsbDriver::Find(UsbHandle handle) {
    const auto it = openPorts.find(handle);
    return it == openPorts.end() ? nullptr : &it->second;
}

int SerialUsbDriver::Purge(UsbHandle handle, unsigned mask) {
    OpenPort* port = Find(handle);
    if (port == nullptr) return kUsbInvalidHandle;
    // Only what has arrived is dropped. Bytes written are commands on their
    // way to the controller: a USB adapter sends them within microseconds,
    // but a pseudo-terminal holds them until the far end reads, and dropping
    // them there would lose the resynchronisation block sent just before.
    if ((mask & kUsbPurgeRx) == 0) return kUsbOk;
    return ::tcflush(port->fd, TCIFLUSH) == 0 ? kUsbOk : kUsbIoError;
}

int SerialUsbDriver::SetTimeouts(UsbHandle handle, std::uint32_t readMs, std::uint32_t writeMs) {
    OpenPort* port = Find(handle);
    if (port == nullptr) return kUsbInvalidHandle;
    port->readTimeoutMs = readMs;
    port->writeTimeoutMs = writeMs;
    return kUsbOk;
}

int SerialUsbDriver::SetChars(UsbHandle handle, char, bool eventEnabled, char, bool) {
    OpenPort* port = Find(handle);
    if (port == nullptr) return kUsbInvalidHandle;
#ifdef __linux__
    // The nearest a tty comes to an event character: the adapter's
    // low-latency mode hands each reply over at once. Not every driver lets
    // us (pseudo-terminals have nothing to set), which costs only latency.
    serial_struct serial{};
    if (eventEnabled && ::ioctl(port->fd, TIOCGSERIAL, &serial) == 0) {
        serial.flags |= ASYNC_LOW_LATENCY;
        ::ioctl(port->fd, TIOCSSERIAL, &serial);
    }
#else
    (void)eventEnabled;
#endif
    return kUsbOk;
}

int SerialUsbDriver::Write(UsbHandle handle, const void* data, std::size_t count, std::size_t& written) {
    written = 0;
    OpenPort* port = Find(handle);
    if (port == nullptr) return kUsbInvalidHandle;
    const auto deadline = Clock::now() + std::chrono::milliseconds(port->writeTimeoutMs);
    const auto* bytes = static_cast<const char*>(data);
    while (written < count) {
        const ssize_t n = ::write(port->fd, bytes + written, count - written);
        if (n > 0) {
            written += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) return kUsbIoError;
        pollfd waiter{port->fd, POLLOUT, 0};
        const int remaining = RemainingMs(deadline);
        if (remaining == 0 || ::poll(&waiter, 1, remaining) <= 0 ||
            (waiter.revents & (POLLERR | POLLHUP)) != 0) {
            return kUsbIoError;
        }
    }
    return kUsbOk;
}

int SerialUsbDriver::Read(UsbHandle handle, void* buffer, std::size_t count, std::size_t& received) {
    received = 0;
    OpenPort* port = Find(handle);
    if (port == nullptr) return kUsbInvalidHandle;
    const auto deadline = Clock::now() + std::chrono::milliseconds(port->readTimeoutMs);
    auto* bytes = static_cast<char*>(buffer);
    while (received < count) {
        const ssize_t n = ::read(port->fd, bytes + received, count - received);
        if (n > 0) {
            received += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // With VMIN 0 a raw terminal reads 0 bytes when nothing is there, so
        // only an error tells here that the far end is gone; poll tells otherwise.
        if (n < 0 && errno != EAGAIN) return kUsbIoError;
        pollfd waiter{port->fd, POLLIN, 0};
        const int remaining = RemainingMs(deadline);
        if (remaining == 0) break;
        const int ready = ::poll(&waiter, 1, remaining);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return kUsbIoError;
        if (ready == 0) break;
        if ((waiter.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
            // The far end is gone (unplugged, or the simulator stopped) and
            // poll would wake at once for ever: take what is left and give up.
            const ssize_t last = ::read(port->fd, bytes + received, count - received);
            if (last > 0) received += static_cast<std::size_t>(last);
            return received == count ? kUsbOk : kUsbIoError;
        }
    }
    return kUsbOk;
}

int SerialUsbDriver::GetQueueStatus(UsbHandle handle, std::size_t& receiveQueue) {
    receiveQueue = 0;
    OpenPort* port = Find(handle);
    if (port == nullptr) return kUsbInvalidHandle;
    int queued = 0;
    if (::ioctl(port->fd, FIONREAD, &queued) != 0) return kUsbIoError;
    receiveQueue = static_cast<std::size_t>(std::max(queued, 0));
    return kUsbOk;
}

int SerialUsbDriver::Close(UsbHandle handle) {
    const auto it = openPorts.find(handle);
    if (it == openPorts.end()) return kUsbInvalidHandle;
    ::close(it->second.fd);
    openPorts.erase(it);
    return kUsbOk;
}

void SerialUsbDriver::SleepMs(std::uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace tz4870
