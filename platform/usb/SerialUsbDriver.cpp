#include "platform/usb/SerialUsbDriver.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#ifdef __linux__
#include <linux/serial.h>
#endif

#include "platform/usb/ExclusiveLines.h"

namespace tz4870 {

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// The controller's USB chip maker; the only vendor whose devices are probed.
constexpr const char* kControllerVendorId = "0403";

struct Rate {
    std::uint32_t baud;
    speed_t speed;
};

constexpr Rate kRates[] = {
    {1200, B1200},     {2400, B2400},     {4800, B4800},       {9600, B9600},       {19200, B19200},
    {38400, B38400},   {57600, B57600},   {115200, B115200},   {230400, B230400},
#ifdef __linux__
    {460800, B460800}, {921600, B921600}, {1000000, B1000000}, {2000000, B2000000}, {3000000, B3000000},
#endif
};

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

// A sysfs attribute's first line without the padding some of them carry.
std::string Attribute(const fs::path& file) {
    std::ifstream in(file);
    std::string value;
    std::getline(in, value);
    const auto first = value.find_first_not_of(" \t");
    const auto last = value.find_last_not_of(" \t\r");
    return first == std::string::npos ? std::string() : value.substr(first, last - first + 1);
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The exclusive flag belongs to the terminal, not to this open, and outlives
// it while anyone else holds the terminal (hx814-sim holds its own end open):
// left set, it would refuse this program's reopen after every reset.
void CloseLine(int fd) {
    ExclusiveLines::Release(fd);
    ::close(fd);
}

// Who holds the advisory lock on `path`, as far as /proc/locks tells: the
// program's name and process id, which is what a user needs to find it.
std::string LockHolder(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return {};
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        unsigned devMajor = 0;
        unsigned devMinor = 0;
        unsigned long long inode = 0;
        long long pid = 0;
        char kind[16] = {};
        if (std::sscanf(line.c_str(), "%*d: %15s %*s %*s %lld %x:%x:%llu", kind, &pid, &devMajor, &devMinor,
                        &inode) != 5 ||
            std::strcmp(kind, "FLOCK") != 0 || inode != info.st_ino || devMajor != major(info.st_dev) ||
            devMinor != minor(info.st_dev)) {
            continue;
        }
        if (pid == ::getpid()) return "held by this program";
        const std::string name = Attribute(fs::path("/proc") / std::to_string(pid) / "comm");
        return "held by " + (name.empty() ? std::string("process") : name + " (process") + " " +
               std::to_string(pid) + (name.empty() ? "" : ")");
    }
    return {};
}

std::string Describe(int error, const std::string& path) {
    switch (error) {
        case EACCES:
        case EPERM:
            return "permission denied on " + path +
                   ": add your user to the dialout group or install the udev rule";
        case EBUSY: {
            const std::string holder = LockHolder(path);
            return "device busy on " + path + ": " +
                   (holder.empty() ? "another program has it open" : holder);
        }
        case ENOTTY:
            return "not a serial port: " + path;
        case ENOENT:
        case ENODEV:
        case ENXIO:
            return "no device on " + path + ": unplugged?";
        default:
            return "cannot open " + path + ": " + Lower(std::strerror(error));
    }
}

// The port's advisory lock, on a descriptor of its own that stays open while
// the line's is closed and opened again by a reset. -1 with errno set when
// another holds it (EBUSY) or the port cannot be opened.
int LockPort(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno == EWOULDBLOCK ? EBUSY : errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

}  // namespace

SerialUsbDriver::SerialUsbDriver(std::string extraPorts, std::uint32_t baud, std::string sysRoot,
                                 std::string devRoot)
    : extraPorts(std::move(extraPorts)),
      baud(baud),
      sysRoot(std::move(sysRoot)),
      devRoot(std::move(devRoot)) {}

SerialUsbDriver::~SerialUsbDriver() {
    for (const auto& [handle, port] : openPorts) {
        CloseLine(port.fd);
        ::close(port.lockFd);
    }
    for (const auto& [serial, lockFd] : keptLocks) ::close(lockFd);
}

bool SerialUsbDriver::IsSupportedBaud(std::uint32_t baud) {
    return std::any_of(std::begin(kRates), std::end(kRates),
                       [&](const Rate& rate) { return rate.baud == baud; });
}

std::vector<SerialUsbDriver::Port> SerialUsbDriver::ListUsbPorts() const {
    std::error_code error;
    std::vector<std::string> names;
    const fs::path classTty = fs::path(sysRoot) / "class" / "tty";
    for (fs::directory_iterator it(classTty, error), end; !error && it != end; it.increment(error)) {
        names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());

    std::vector<Port> ports;
    std::set<std::string> serials;
    for (const auto& name : names) {
        const fs::path portDevice = fs::canonical(classTty / name / "device", error);
        if (error) continue;
        // The tty hangs below the USB interface, which hangs below the USB
        // device with the vendor id and the strings.
        fs::path interface;
        fs::path device;
        fs::path dir = portDevice;
        for (int depth = 0; depth < 4 && dir.has_relative_path(); ++depth, dir = dir.parent_path()) {
            if (interface.empty() && fs::exists(dir / "bInterfaceNumber", error)) interface = dir;
            if (fs::exists(dir / "idVendor", error)) {
                device = dir;
                break;
            }
        }
        if (device.empty() || Lower(Attribute(device / "idVendor")) != kControllerVendorId) continue;

        Port port;
        port.path = (fs::path(devRoot) / name).string();
        port.description = Attribute(device / "product");
        if (port.description.empty()) port.description = port.path;
        port.serialNumber = Attribute(device / "serial");
        // A chip with several ports is listed once per port, as the
        // controller's library lists it: the serial number and A, B, ...
        if (!port.serialNumber.empty() && !interface.empty() &&
            std::strtol(Attribute(device / "bNumInterfaces").c_str(), nullptr, 10) > 1) {
            const long number = std::strtol(Attribute(interface / "bInterfaceNumber").c_str(), nullptr, 16);
            port.serialNumber.push_back(static_cast<char>('A' + std::clamp(number, 0L, 25L)));
        }
        if (port.serialNumber.empty() || port.serialNumber.size() > 11 ||
            serials.count(port.serialNumber) != 0) {
            port.serialNumber = Fingerprint('U', portDevice.string());
        }
        serials.insert(port.serialNumber);
        ports.push_back(port);
    }
    return ports;
}

std::vector<SerialUsbDriver::Port> SerialUsbDriver::ListPorts() const {
    std::vector<Port> ports = ListUsbPorts();
    std::set<std::string> serials;
    std::set<std::string> targets;
    std::error_code error;
    for (const auto& port : ports) {
        serials.insert(port.serialNumber);
        targets.insert(fs::weakly_canonical(port.path, error).string());
    }

    std::size_t position = 0;
    std::size_t start = 0;
    while (start <= extraPorts.size()) {
        const std::size_t colon = std::min(extraPorts.find(':', start), extraPorts.size());
        const std::string path = extraPorts.substr(start, colon - start);
        start = colon + 1;
        if (path.empty()) continue;
        ++position;
        // Only ports that exist: a stale entry would otherwise be reported
        // as a device that cannot be opened.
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

void SerialUsbDriver::KeepListing(std::chrono::milliseconds maxAge, ListingClock clockNow) {
    std::lock_guard lock(keepMutex);
    keepListingFor = maxAge;
    clock = std::move(clockNow);
    listingChanged = true;
}

bool SerialUsbDriver::ListingDue() {
    std::lock_guard lock(keepMutex);
    if (!keepListingFor) return true;
    const auto now = clock();
    if (!listingChanged.exchange(false) && now - listedAt < *keepListingFor) return false;
    listedAt = now;
    return true;
}

int SerialUsbDriver::CountDevices(std::uint32_t& count) {
    std::lock_guard guard(state);
    if (ListingDue()) listed = ListPorts();
    count = static_cast<std::uint32_t>(listed.size());
    return kUsbOk;
}

int SerialUsbDriver::GetDescription(std::uint32_t index, std::string& description) {
    std::lock_guard guard(state);
    if (index >= listed.size()) return kUsbDeviceNotFound;
    description = listed[index].description;
    return kUsbOk;
}

int SerialUsbDriver::GetSerialNumber(std::uint32_t index, std::string& serialNumber) {
    std::lock_guard guard(state);
    if (index >= listed.size()) return kUsbDeviceNotFound;
    serialNumber = listed[index].serialNumber;
    return kUsbOk;
}

int SerialUsbDriver::OpenBySerialNumber(const std::string& serialNumber, UsbHandle& handle) {
    std::string path;
    int lockFd = -1;
    {
        std::lock_guard guard(state);
        const auto find = [&] {
            return std::find_if(listed.begin(), listed.end(),
                                [&](const Port& port) { return port.serialNumber == serialNumber; });
        };
        auto port = find();
        if (port == listed.end()) {
            listed = ListPorts();
            port = find();
        }
        const auto kept = keptLocks.find(serialNumber);
        if (kept != keptLocks.end()) {
            lockFd = kept->second;
            keptLocks.erase(kept);
        }
        if (port == listed.end()) {
            if (lockFd >= 0) ::close(lockFd);
            return kUsbDeviceNotFound;
        }
        path = port->path;
    }
    if (lockFd < 0) lockFd = LockPort(path);
    const int fd = lockFd < 0 ? -1 : OpenLine(path);
    std::lock_guard guard(state);
    if (fd < 0) {
        const int error = errno;
        // A reopen that fails lets the device go: nothing is left to hold it for.
        if (lockFd >= 0) ::close(lockFd);
        openFailures[serialNumber] = Describe(error, path);
        return kUsbDeviceNotOpened;
    }
    openFailures.erase(serialNumber);
    handle = nextHandle++;
    OpenPort& opened = openPorts[handle];
    opened.fd = fd;
    opened.lockFd = lockFd;
    opened.serialNumber = serialNumber;
    return kUsbOk;
}

int SerialUsbDriver::OpenLine(const std::string& path) const {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    // One program at a time on a controller, as with its own USB library: a
    // second one would steal half of every reply. TIOCEXCL keeps out other
    // opens but not root's; the port's lock (LockPort) holds against every
    // tz4870 program, and tells at once.
    ExclusiveLines::Claim(fd);
    // From here a failure must clear the flag too, or the line stays busy.
    const auto failClaimed = [fd](int error) {
        CloseLine(fd);
        errno = error;
        return -1;
    };
    termios settings{};
    if (::tcgetattr(fd, &settings) != 0) return failClaimed(errno);
    ::cfmakeraw(&settings);
    settings.c_cflag &= ~(CSTOPB | CRTSCTS);
    settings.c_cflag |= CLOCAL | CREAD;
    settings.c_iflag &= ~(IXON | IXOFF | IXANY);
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    const auto rate = std::find_if(std::begin(kRates), std::end(kRates),
                                   [&](const Rate& candidate) { return candidate.baud == baud; });
    const speed_t speed = rate != std::end(kRates) ? rate->speed : B9600;
    ::cfsetispeed(&settings, speed);
    ::cfsetospeed(&settings, speed);
    if (::tcsetattr(fd, TCSANOW, &settings) != 0) return failClaimed(errno);
    return fd;
}

std::optional<SerialUsbDriver::OpenPort> SerialUsbDriver::Find(UsbHandle handle) const {
    std::lock_guard guard(state);
    const auto it = openPorts.find(handle);
    if (it == openPorts.end()) return std::nullopt;
    return it->second;
}

int SerialUsbDriver::Purge(UsbHandle handle, unsigned mask) {
    const auto port = Find(handle);
    if (!port) return kUsbInvalidHandle;
    // Only what has arrived is dropped. Bytes written are commands on their
    // way to the controller: a USB adapter sends them within microseconds,
    // but a pseudo-terminal holds them until the far end reads, and dropping
    // them there would lose the resynchronisation block sent just before.
    if ((mask & kUsbPurgeRx) == 0) return kUsbOk;
    return ::tcflush(port->fd, TCIFLUSH) == 0 ? kUsbOk : kUsbIoError;
}

int SerialUsbDriver::SetTimeouts(UsbHandle handle, std::uint32_t readMs, std::uint32_t writeMs) {
    std::lock_guard guard(state);
    const auto it = openPorts.find(handle);
    if (it == openPorts.end()) return kUsbInvalidHandle;
    it->second.readTimeoutMs = readMs;
    it->second.writeTimeoutMs = writeMs;
    return kUsbOk;
}

int SerialUsbDriver::SetChars(UsbHandle handle, char, bool eventEnabled, char, bool) {
    const auto port = Find(handle);
    if (!port) return kUsbInvalidHandle;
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
    const auto port = Find(handle);
    if (!port) return kUsbInvalidHandle;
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
    const auto port = Find(handle);
    if (!port) return kUsbInvalidHandle;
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
    const auto port = Find(handle);
    if (!port) return kUsbInvalidHandle;
    int queued = 0;
    if (::ioctl(port->fd, FIONREAD, &queued) != 0) return kUsbIoError;
    receiveQueue = static_cast<std::size_t>(std::max(queued, 0));
    return kUsbOk;
}

int SerialUsbDriver::Close(UsbHandle handle) {
    std::lock_guard guard(state);
    const auto it = openPorts.find(handle);
    if (it == openPorts.end()) return kUsbInvalidHandle;
    CloseLine(it->second.fd);
    ::close(it->second.lockFd);
    openPorts.erase(it);
    return kUsbOk;
}

int SerialUsbDriver::CloseToReopen(UsbHandle handle) {
    std::lock_guard guard(state);
    const auto it = openPorts.find(handle);
    if (it == openPorts.end()) return kUsbInvalidHandle;
    CloseLine(it->second.fd);
    const auto previous = keptLocks.find(it->second.serialNumber);
    if (previous != keptLocks.end()) ::close(previous->second);
    keptLocks[it->second.serialNumber] = it->second.lockFd;
    openPorts.erase(it);
    return kUsbOk;
}

void SerialUsbDriver::SleepMs(const std::string&, std::uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool SerialUsbDriver::SleepUnlessStopped(const std::string&, std::uint32_t ms, LinkStop& stop) {
    return stop.WaitFor(std::chrono::milliseconds(ms));
}

std::string SerialUsbDriver::OpenFailure(const std::string& serialNumber) const {
    std::lock_guard guard(state);
    const auto it = openFailures.find(serialNumber);
    return it == openFailures.end() ? std::string() : it->second;
}

}  // namespace tz4870
