// Samples per second of DataCapture::ReadSample, each beside a bare loop of
// the same command and reply over the same transport, measured in the same
// run and reported as a ratio (absolute rates drift on shared machines):
//   1. the serial backend against hx814-sim on a pseudo-terminal (target >= 0.8);
//   2. the in-process simulated backend on its virtual clock (target >= 1e6/s).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "acquisition/DataCapture.h"
#include "platform/usb/SerialUsbDriver.h"
#include "sim/SimulatedUsbDriver.h"

using namespace tz4870;

namespace {

using Clock = std::chrono::steady_clock;

// Best of a few rounds, in samples per second.
double Rate(int samples, const std::function<void()>& sample) {
    // Taking the fastest round drops those slowed by other work on the machine, which a mean would
    // carry into the ratio.
    double best = 0;
    for (int round = 0; round < 3; ++round) {
        const auto start = Clock::now();
        for (int i = 0; i < samples; ++i) sample();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        best = std::max(best, samples / seconds);
    }
    return best;
}

// Expects a non-blocking descriptor: when nothing has arrived, read fails at once and poll waits
// for more. Each wait allows a fresh 1000 ms, so the limit is on silence between bytes, not on the
// whole reply. A short read just moves the offset on.
bool ReadExactly(int fd, char* buffer, std::size_t count) {
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = ::read(fd, buffer + got, count - got);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
            continue;
        }
        pollfd waiter{fd, POLLIN, 0};
        if (::poll(&waiter, 1, 1000) <= 0) return false;
    }
    return true;
}

int OverPseudoTerminal(int samples) {
    int out[2];
    if (::pipe(out) != 0) return 1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    char program[] = TZ4870_HX814_SIM;
    char configuration[] = "part=TZ48018C-8";
    char* argv[] = {program, configuration, nullptr};
    pid_t simulator = -1;
    if (posix_spawn(&simulator, program, &actions, nullptr, argv, environ) != 0) return 1;
    ::close(out[1]);
    char line[256] = {};
    std::size_t length = 0;
    // One byte at a time, so that nothing past the newline is taken from the pipe. At most 255
    // characters are stored, which leaves room for the terminator. The parent's write end has to
    // be closed by now, or a simulator that exits without printing would leave this read waiting
    // for ever.
    while (length + 1 < sizeof line && ::read(out[0], line + length, 1) == 1 && line[length] != '\n')
        ++length;
    line[length] = '\0';
    const std::string path = line;

    int status = 1;
    {
        const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        // Raw mode turns off echo, line buffering and character translation. Without it the
        // terminal would hold back bytes until a line end, and these commands and replies are
        // counted in bytes.
        termios settings{};
        ::tcgetattr(fd, &settings);
        ::cfmakeraw(&settings);
        ::tcsetattr(fd, TCSANOW, &settings);
        char reply[8];
        bool ok = true;
        // One exchange is six bytes out and seven back. After the first failure ok stays false and
        // the remaining calls return without touching the terminal, hence the remark added to the
        // printed line.
        const double bare =
            Rate(samples, [&] { ok = ok && ::write(fd, "xRRRXZ", 6) == 6 && ReadExactly(fd, reply, 7); });
        ::close(fd);

        // The bare loop's descriptor is closed by now. Two open readers on one terminal would
        // compete for the same reply bytes.
        auto driver = std::make_shared<SerialUsbDriver>(path);
        DataCapture capture(driver);
        capture.Reset();
        const double link = Rate(samples, [&] { capture.ReadSample(); });
        std::printf("pseudo-terminal: bare loop %.0f/s, ReadSample %.0f/s, ratio %.3f (target >= 0.8)%s\n",
                    bare, link, link / bare, ok ? "" : " [bare loop lost replies]");
        // Only lost replies in the bare loop make the status 1; a ratio below the target is
        // printed but does not fail the run.
        status = ok ? 0 : 1;
    }
    ::kill(simulator, SIGTERM);
    ::waitpid(simulator, nullptr, 0);
    return status;
}

int InProcess(int samples) {
    auto driver = std::make_shared<SimulatedUsbDriver>();
    const std::string serial = driver->AddController(SimulationConfig::Parse("part=TZ48018C-8"));
    double link = 0;
    {
        // The block destroys the DataCapture before the controller is opened directly below, so
        // the two loops do not share it.
        DataCapture capture(driver);
        capture.Reset();
        link = Rate(samples, [&] { capture.ReadSample(); });
    }
    UsbHandle handle = kNoUsbHandle;
    if (driver->OpenBySerialNumber(serial, handle) != kUsbOk) return 1;
    driver->SetTimeouts(handle, 300, 50);
    char reply[8];
    std::size_t count = 0;
    const double bare = Rate(samples, [&] {
        driver->Write(handle, "xRRRXZ", 6, count);
        driver->Read(handle, reply, 7, count);
    });
    driver->Close(handle);
    std::printf(
        "in-process simulated: bare loop %.0f/s, ReadSample %.0f/s (target >= 1000000/s), ratio %.3f\n", bare,
        link, link / bare);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int samples = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    int status = OverPseudoTerminal(samples);
    // A thousand times as many samples, a million by default, give the faster in-process loop a
    // measurable time. The OR keeps a failure of the first part while still running the second.
    status |= InProcess(samples * 1000);
    return status;
}
