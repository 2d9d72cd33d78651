#include "tools/hx814-sim/PtyServer.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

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
    ::close(slave);
    ::close(master);
}

void PtyServer::Write() {
    while (!outgoing.empty()) {
        const ssize_t written = ::write(master, outgoing.data(), outgoing.size());
        if (written <= 0) break;  // the terminal's buffer is full; poll tells when it drains
        outgoing.erase(0, static_cast<std::size_t>(written));
    }
}

void PtyServer::Serve(const volatile std::sig_atomic_t& stop) {
    sigset_t waiting;
    ::sigprocmask(SIG_SETMASK, nullptr, &waiting);
    ::sigdelset(&waiting, SIGINT);
    ::sigdelset(&waiting, SIGTERM);
    char buffer[512];
    while (stop == 0 && !controller.Unplugged()) {
        const std::int64_t wait = pump.Pump(outgoing);
        Write();
        timespec timeout{1, 0};
        if (wait >= 0)
            timeout = {static_cast<time_t>(wait / 1000000), static_cast<long>(wait % 1000000) * 1000};
        // A program that sends commands and never reads would have the
        // replies pile up without bound. Past this the commands wait in the
        // terminal, whose buffer then fills and holds the sender's writes,
        // as a USB controller's full buffer holds the host's.
        const bool taking = outgoing.size() + controller.BytesOwed() < kMostOwedBytes;
        pollfd waiter{master, static_cast<short>((taking ? POLLIN : 0) | (outgoing.empty() ? 0 : POLLOUT)),
                      0};
        const int ready = ::ppoll(&waiter, 1, &timeout, &waiting);
        if (ready <= 0 || (waiter.revents & POLLIN) == 0) continue;
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n > 0) controller.Receive(buffer, static_cast<std::size_t>(n), clock.NowUs());
    }
    if (stop == 0 && controller.Unplugged()) {
        // The replies sent before the unplug are the host's: a terminal whose
        // other end closes drops what its reader has not taken yet, so the
        // line stays up a moment longer, answering nothing more.
        pump.Pump(outgoing);
        Write();
        timespec linger{0, 500'000'000};
        ::ppoll(nullptr, 0, &linger, &waiting);
    }
}

}  // namespace tz4870
