// Capture and log through hx814-sim on a pseudo-terminal, as a user runs
// them, through the capture session, beside the plain loops the session
// replaces, at read-ahead 1 and 8, in one run:
//   1. CaptureSession::Acquire (tz4870-cli capture, Python's capture) beside
//      a bare ReadSample loop on a link of its own;
//   2. a logging run at period 0 (worker, queue, writer thread; tz4870-cli
//      log, the window) beside the same reads written by the reading thread
//      itself in batches of 4096.
// Rates as ratios of the same run (target: at least 0.95). Each round gets a
// fresh simulator with the same seed; the contenders take turns to go first.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "acquisition/DataCapture.h"
#include "datafiles/DataFileHeader.h"
#include "datafiles/LogFile.h"
#include "platform/usb/SerialUsbDriver.h"
#include "session/CaptureSession.h"
#include "session/KeptWorkerError.h"

using namespace tz4870;

namespace {

using Clock = std::chrono::steady_clock;

// One hx814-sim on its own pseudo-terminal for the life of the object.
class Simulator {
  public:
    Simulator() {
        int out[2];
        if (::pipe(out) != 0) throw std::runtime_error("no pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::string program = TZ4870_HX814_SIM;
        std::string argument = "part=TZ48018C-8;seed=7";
        char* argv[] = {program.data(), argument.data(), nullptr};
        const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (spawned != 0) throw std::runtime_error("cannot start hx814-sim");
        char c;
        while (::read(out[0], &c, 1) == 1 && c != '\n') path.push_back(c);
        ::close(out[0]);
    }
    ~Simulator() {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
    }
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    std::shared_ptr<UsbDriver> Driver() const { return std::make_shared<SerialUsbDriver>(path); }

  private:
    pid_t pid = -1;
    std::string path;
};

double Seconds(Clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

// Samples per second of `run`, which reads `samples` from a fresh simulator.
double Rate(int samples, const std::function<void(const Simulator&)>& run) {
    const Simulator simulator;
    const auto start = Clock::now();
    run(simulator);
    return samples / Seconds(Clock::now() - start);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

const std::filesystem::path kLogPath = std::filesystem::temp_directory_path() / "tz4870-session-bench.adc";

DataFileHeader Header(std::int32_t points) {
    return DataFileHeader::ForLog(L"TZ48018C-8", 18, 4.096, 5.0, points);
}

void BareCapture(const Simulator& simulator, int samples, int readAhead) {
    DataCapture link(simulator.Driver());
    link.Reset();
    link.SetReadAhead(readAhead);
    std::int64_t sum = 0;
    for (int i = 0; i < samples; ++i) sum += link.ReadSample(samples - i);
    if (sum == 0) std::fprintf(stderr, "no codes\n");
}

void SessionCapture(const Simulator& simulator, int samples, int readAhead) {
    KeptWorkerError errors;
    CaptureSession session(simulator.Driver(), errors);
    session.SetReadAhead(readAhead);
    if (static_cast<int>(session.Acquire(samples).codes.size()) != samples) std::fprintf(stderr, "short\n");
}

void BareLog(const Simulator& simulator, int samples, int readAhead) {
    DataCapture link(simulator.Driver());
    LogFile file(kLogPath, Header(samples));
    link.Reset();
    link.SetReadAhead(readAhead);
    std::vector<std::int32_t> batch;
    for (int i = 0; i < samples; ++i) {
        batch.push_back(link.ReadSample(samples - i));
        if (batch.size() == 4096) {
            file.Append(batch, false);
            batch.clear();
        }
    }
    file.Append(batch, true);
}

void SessionLog(const Simulator& simulator, int samples, int readAhead) {
    KeptWorkerError errors;
    CaptureSession session(simulator.Driver(), errors);
    session.SetReadAhead(readAhead);
    session.OpenLink(true);
    session.StartLog(kLogPath, Header(samples), 0);
    while (session.AdvanceLog() != LogRun::Tick::Ended)
        session.CurrentLogRun().WaitForEnd(Clock::now() + std::chrono::milliseconds(15));
    if (session.CurrentLogRun().PointsWritten() != samples) std::fprintf(stderr, "short log\n");
}

}  // namespace

int main(int argc, char** argv) {
    const int samples = argc > 1 ? std::max(100, std::atoi(argv[1])) : 20000;
    constexpr int kRounds = 5;
    bool withinLimits = true;
    try {
        for (const int readAhead : {1, 8}) {
            struct Pair {
                const char* what;
                void (*baseline)(const Simulator&, int, int);
                void (*session)(const Simulator&, int, int);
            };
            for (const Pair& pair :
                 {Pair{"capture", BareCapture, SessionCapture}, Pair{"log", BareLog, SessionLog}}) {
                std::vector<double> baseline;
                std::vector<double> session;
                for (int round = 0; round < kRounds; ++round) {
                    const auto runBaseline = [&] {
                        baseline.push_back(
                            Rate(samples, [&](const Simulator& s) { pair.baseline(s, samples, readAhead); }));
                    };
                    const auto runSession = [&] {
                        session.push_back(
                            Rate(samples, [&](const Simulator& s) { pair.session(s, samples, readAhead); }));
                    };
                    if (round % 2 == 0) {
                        runBaseline();
                        runSession();
                    } else {
                        runSession();
                        runBaseline();
                    }
                }
                const double ratio = Median(session) / Median(baseline);
                std::printf(
                    "%s of %d samples through hx814-sim at read-ahead %d: session %.0f/s, plain loop "
                    "%.0f/s, ratio %.3f (target >= 0.95)\n",
                    pair.what, samples, readAhead, Median(session), Median(baseline), ratio);
                if (ratio < 0.95) withinLimits = false;
            }
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "session_through_sim_bench: %s\n", error.what());
        return 2;
    }
    std::filesystem::remove(kLogPath);
    return withinLimits ? 0 : 1;
}
