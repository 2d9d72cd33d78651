// A capture through hx814-sim on a pseudo-terminal, the serial backend as a
// user runs it, with K sample commands on their way against one at a time.
// Each capture gets a fresh simulator with the same seed, so the codes must
// be identical. Reported as ratios of the same run (absolute rates drift on
// shared machines):
//   1. K = 8 against K = 1 with no conversion time (target >= 5x);
//   2. with a conversion time, the measured gain against the model's: one
//      converter, so with K on their way a sample costs the largest of the
//      conversion, the link's own cost per sample at K (case 1), and the
//      round trip at K = 1 shared by the K / 2 commands that are always on
//      their way, as the link tops up at half (target: within 20 %).
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "acquisition/DataCapture.h"
#include "platform/usb/SerialUsbDriver.h"

using namespace tz4870;

namespace {

constexpr int kReadAhead = 8;
constexpr double kConvertUs = 500;

struct Capture {
    std::vector<std::int32_t> codes;
    double secondsPerSample = 0;
};

Capture CaptureThroughSimulator(const std::string& configuration, int samples, int readAhead) {
    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::string program = TZ4870_HX814_SIM;
    std::string argument = configuration;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t simulator = -1;
    const int spawned = posix_spawn(&simulator, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) throw std::runtime_error("cannot start hx814-sim");
    std::string path;
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') path.push_back(c);
    ::close(out[0]);

    Capture capture;
    {
        DataCapture link(std::make_shared<SerialUsbDriver>(path));
        link.Reset();
        link.SetReadAhead(readAhead);
        capture.codes.reserve(static_cast<std::size_t>(samples));
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < samples; ++i) capture.codes.push_back(link.ReadSample(samples - i));
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        capture.secondsPerSample = elapsed.count() / samples;
    }
    ::kill(simulator, SIGTERM);
    ::waitpid(simulator, nullptr, 0);
    return capture;
}

}  // namespace

int main(int argc, char** argv) {
    const int samples = argc > 1 ? std::max(100, std::atoi(argv[1])) : 20000;
    const std::string plain = "part=TZ48018C-8;seed=7";
    const std::string converting = plain + ";convert=" + std::to_string(static_cast<int>(kConvertUs));
    try {
        const Capture one = CaptureThroughSimulator(plain, samples, 1);
        const Capture ahead = CaptureThroughSimulator(plain, samples, kReadAhead);
        const bool same = one.codes == ahead.codes;
        const double gain = one.secondsPerSample / ahead.secondsPerSample;
        std::printf(
            "capture of %d samples through hx814-sim: K=1 %.0f/s, K=%d %.0f/s, gain %.2fx "
            "(target >= 5x), codes %s\n",
            samples, 1 / one.secondsPerSample, kReadAhead, 1 / ahead.secondsPerSample, gain,
            same ? "identical" : "DIFFERENT");

        const Capture slowOne = CaptureThroughSimulator(converting, samples, 1);
        const Capture slowAhead = CaptureThroughSimulator(converting, samples, kReadAhead);
        const double measured = slowOne.secondsPerSample / slowAhead.secondsPerSample;
        const double predictedPerSample = std::max(
            {kConvertUs * 1e-6, ahead.secondsPerSample, slowOne.secondsPerSample / (kReadAhead / 2)});
        const double predicted = slowOne.secondsPerSample / predictedPerSample;
        std::printf(
            "with convert=%.0f us: K=1 %.0f/s, K=%d %.0f/s, gain %.2fx, model %.2fx, "
            "measured/model %.2f (target 0.8 to 1.2), codes %s\n",
            kConvertUs, 1 / slowOne.secondsPerSample, kReadAhead, 1 / slowAhead.secondsPerSample, measured,
            predicted, measured / predicted, slowOne.codes == slowAhead.codes ? "identical" : "DIFFERENT");
        return same && slowOne.codes == slowAhead.codes ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "read_ahead_bench: %s\n", error.what());
        return 1;
    }
}
