#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "acquisition/CaptureOwner.h"
#include "acquisition/CollectionWorker.h"
#include "acquisition/HostClock.h"
#include "acquisition/LoggingWorker.h"
#include "sim/SimulatedUsbDriver.h"

using namespace tz4870;

// What stamping each sample with the host's time costs the workers' read
// loops: the real CollectionWorker and LoggingWorker loops, compiled once
// with the stamp (HostStamp, what the program runs) and once without
// (NoStamp), reading from the in-process simulated controller on its virtual
// clock, so that the link costs only its protocol work and the stamp's share
// is as large as it can be (a real controller's 1 ms frame makes it nil).
// Cost is the thread's CPU time per sample, so that other work on a shared
// machine does not count; the two variants alternate round by round and the
// medians are compared.
namespace {

class BenchOwner : public CaptureOwner {
  public:
    void ReportWorkerError(const WorkerError& error) noexcept override {
        std::fprintf(stderr, "%s: %s\n", error.caption.c_str(), error.text.c_str());
        std::exit(2);
    }
};

// Takes the batches over and only counts them, as an outlet with no sink
// attached does.
class CountingOutlet : public BatchOutlet {
  public:
    void Deliver(std::vector<std::int32_t>& codes, std::vector<std::int64_t>& stampsNs) override {
        count += codes.size();
        codes.clear();
        stampsNs.clear();
    }
    std::size_t count = 0;
};

double CpuSeconds(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// CPU nanoseconds per sample of a logging run of `points` back to back.
template <typename Stamp>
double LoggingNs(std::int32_t points, int readAhead) {
    auto driver = std::make_shared<SimulatedUsbDriver>(SimClock::Mode::Virtual);
    driver->AddController(SimulationConfig{});
    BenchOwner owner;
    owner.AdoptLink(std::make_unique<DataCapture>(driver));
    CountingOutlet outlet;
    owner.SetReadAhead(readAhead);
    double seconds = 0.0;
    owner.StartWorker(true, [&] {
        const double start = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        LoggingWorker::RunStamped<Stamp>(owner, outlet, points, 0);
        seconds = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - start;
    });
    owner.JoinWorker();
    if (outlet.count != static_cast<std::size_t>(points)) {
        std::fprintf(stderr, "the run logged %zu points, not %d\n", outlet.count, points);
        std::exit(2);
    }
    return seconds * 1e9 / points;
}

// CPU nanoseconds per sample of the collection worker over `duration`.
template <typename Stamp>
double CollectionNs(std::chrono::milliseconds duration, int readAhead) {
    auto driver = std::make_shared<SimulatedUsbDriver>(SimClock::Mode::Virtual);
    const std::string serial = driver->AddController(SimulationConfig{});
    BenchOwner owner;
    owner.AdoptLink(std::make_unique<DataCapture>(driver));
    owner.WithDisplay([](SampleWindow& window) { window.SetCapacity(30000); });
    owner.SetReadAhead(readAhead);
    CountingOutlet outlet;
    std::promise<clockid_t> workerClock;
    owner.StartWorker(false, [&] {
        clockid_t own{};
        pthread_getcpuclockid(pthread_self(), &own);
        workerClock.set_value(own);
        CollectionWorker::RunStamped<Stamp>(owner, outlet);
    });
    const clockid_t clock = workerClock.get_future().get();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const double cpu0 = CpuSeconds(clock);
    const auto served0 = driver->Stats(serial).samplesServed;
    std::this_thread::sleep_for(duration);
    const double cpu1 = CpuSeconds(clock);
    const auto served1 = driver->Stats(serial).samplesServed;
    owner.StopWorker(false);
    return (cpu1 - cpu0) * 1e9 / static_cast<double>(std::max<std::int64_t>(served1 - served0, 1));
}

struct Pair {
    std::vector<double> stamped;
    std::vector<double> plain;
};

void Report(const char* what, const Pair& pair) {
    const double s = Median(pair.stamped);
    const double p = Median(pair.plain);
    std::vector<double> ratios;
    for (std::size_t i = 0; i < pair.stamped.size(); ++i) ratios.push_back(pair.stamped[i] / pair.plain[i]);
    std::sort(ratios.begin(), ratios.end());
    std::printf("%s: %.0f ns/sample stamped, %.0f without; ratio of medians %.3f (rounds %.3f .. %.3f)\n",
                what, s, p, s / p, ratios.front(), ratios.back());
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 9;
    constexpr std::int32_t kPoints = 200000;
    Pair log1;
    Pair log8;
    Pair collect1;
    Pair collect8;
    for (int round = 0; round < rounds; ++round) {
        // The order alternates so that neither variant always runs first.
        for (int k = 0; k < 2; ++k) {
            if ((round + k) % 2 == 0) {
                log1.stamped.push_back(LoggingNs<HostStamp>(kPoints, 1));
                log8.stamped.push_back(LoggingNs<HostStamp>(kPoints, 8));
                collect1.stamped.push_back(CollectionNs<HostStamp>(std::chrono::milliseconds(300), 1));
                collect8.stamped.push_back(CollectionNs<HostStamp>(std::chrono::milliseconds(300), 8));
            } else {
                log1.plain.push_back(LoggingNs<NoStamp>(kPoints, 1));
                log8.plain.push_back(LoggingNs<NoStamp>(kPoints, 8));
                collect1.plain.push_back(CollectionNs<NoStamp>(std::chrono::milliseconds(300), 1));
                collect8.plain.push_back(CollectionNs<NoStamp>(std::chrono::milliseconds(300), 8));
            }
        }
    }
    std::printf("host clock read alone: ");
    {
        const double start = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        std::int64_t sum = 0;
        for (int i = 0; i < 1000000; ++i) sum += HostNowNs();
        std::printf("%.0f ns (%lld)\n", (CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - start) * 1e3,
                    static_cast<long long>(sum & 1));
    }
    Report("logging worker, period 0, K = 1", log1);
    Report("logging worker, period 0, K = 8", log8);
    Report("collection worker, K = 1", collect1);
    Report("collection worker, K = 8", collect8);
    return 0;
}
