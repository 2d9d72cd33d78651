#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "session/CaptureSession.h"
#include "sim/SimulatedUsbDriver.h"

// How long Pause (CaptureSession::StopCollection) takes 50 ms after Collect,
// while the worker's reset waits for the controller, healthy and with a
// controller that greets only on its third resynchronisation attempt, beside
// Pause during plain reading. The simulator runs on the real clock, so the
// reset's waits are the real ones. The figure asked for: within 50 ms plus
// one reply of the plain-reading Pause.

using namespace tz4870;

namespace {

using Clock = std::chrono::steady_clock;

class Quiet : public WorkerErrorSink {
  public:
    void OnWorkerError(const WorkerError& error) noexcept override {
        std::fprintf(stderr, "%s: %s\n", error.caption.c_str(), error.text.c_str());
    }
};

double Ms(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// The median Pause, `after` a Collect, over `runs`.
double PauseAfter(const std::string& fault, std::chrono::milliseconds after, int runs) {
    std::vector<double> taken;
    for (int run = 0; run < runs; ++run) {
        auto driver = std::make_shared<SimulatedUsbDriver>(SimClock::Mode::Real);
        SimulationConfig config;
        config.part = "TZ48016C-6";
        if (fault == "hello:2") config.faults.helloAttempt = 2;
        driver->AddController(config);
        Quiet errors;
        CaptureSession session(driver, errors);
        session.OpenLink(true);
        session.StartCollection();
        std::this_thread::sleep_for(after);
        const auto start = Clock::now();
        session.StopCollection();
        taken.push_back(Ms(Clock::now() - start));
    }
    std::sort(taken.begin(), taken.end());
    return taken[taken.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    // Long enough after Collect for the healthy reset (400 ms of waits) to
    // have ended: the worker is reading.
    const double reading = PauseAfter("", std::chrono::milliseconds(800), runs);
    const double healthy = PauseAfter("", std::chrono::milliseconds(50), runs);
    const double lateHello = PauseAfter("hello:2", std::chrono::milliseconds(50), runs);
    std::printf("Pause during plain reading:          %8.2f ms\n", reading);
    std::printf("Pause 50 ms after Collect, healthy:  %8.2f ms (%+.2f ms)\n", healthy, healthy - reading);
    std::printf("Pause 50 ms after Collect, hello:2:  %8.2f ms (%+.2f ms)\n", lateHello, lateHello - reading);
    const bool met = healthy <= reading + 50.0 && lateHello <= reading + 50.0;
    std::printf("%s: within 50 ms of the plain-reading Pause (median of %d runs each)\n", met ? "met" : "NOT met",
                runs);
    return met ? 0 : 1;
}
