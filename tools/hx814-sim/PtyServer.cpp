#include "tools/hx814-sim/PtyServer.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace tz4870 {

PtyServer::PtyServer(VirtualController& controller) : controller(controller) {
    master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        if (master >= 0) ::close(master);
        throw std::runtime_error(std::string("cannot create a pseudo-terminal: ") + std::strerror(errno));
    }
    path = ::ptsname(master);
    slave = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios settings{};
    if (slave < 0 || ::tcgetattr(slave, &settings) != 0) {
        ::close(master);
        if (slave >= 0) ::close(slave);
        throw std::runtime_error("cannot open " + path);
    }
    // Raw from the start: an echoing terminal would hand our replies back to us.
    ::cfmakeraw(&settings);
    ::tcsetattr(slave, TCSANOW, &settings);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
}

PtyServer::~PtyServer() {
    HangUp();
}

void PtyServer::HangUp() {
    if (master < 0) return;
    ::close(slave);
    ::close(master);
    slave = master = -1;
}

void PtyServer::Write() {
    while (!outgoing.empty()) {
        const ssize_t written = ::write(master, outgoing.data(), outgoing.size());
        if (written <= 0) break;  // the terminal's buffer is full; poll tells when it drains
        outgoing.erase(0, static_cast<std::size_t>(written));
    }
}

pollfd PtyServer::Prepare(std::int64_t& waitUs) {
    if (master < 0) return {-1, 0, 0};
    const std::int64_t due = pump.Pump(outgoing);
    Write();
    if (due >= 0) waitUs = std::min(waitUs, due);
    if (controller.Unplugged()) {
        // The replies sent before the unplug are the host's: a terminal whose
        // other end closes drops what its reader has not taken yet, so the
        // line stays up a moment longer, answering nothing more.
        const std::int64_t now = clock.NowUs();
        if (unpluggedAtUs < 0) unpluggedAtUs = now;
        if (now - unpluggedAtUs >= kLingerUs) {
            HangUp();
            return {-1, 0, 0};
        }
        waitUs = std::min(waitUs, unpluggedAtUs + kLingerUs - now);
        return {master, static_cast<short>(outgoing.empty() ? 0 : POLLOUT), 0};
    }
    // A program that sends commands and never reads would have the replies
    // pile up without bound. Past this the commands wait in the terminal,
    // whose buffer then fills and holds the sender's writes, as a USB
    // controller's full buffer holds the host's.
    const bool taking = outgoing.size() + controller.BytesOwed() < kMostOwedBytes;
    return {master, static_cast<short>((taking ? POLLIN : 0) | (outgoing.empty() ? 0 : POLLOUT)), 0};
}

void PtyServer::Receive(short revents) {
    if (master < 0 || (revents & POLLIN) == 0) return;
    char buffer[512];
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n > 0) controller.Receive(buffer, static_cast<std::size_t>(n), clock.NowUs());
}

}  // namespace tz4870
