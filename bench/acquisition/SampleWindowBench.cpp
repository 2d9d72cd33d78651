/*
 * Measures what adding one sample costs a SampleWindow, against a window that recomputes its mean
 * and noise on each insertion, and what a host time stamp adds to a simulated read loop. The add
 * benchmarks draw from one repeatable sequence of noisy codes, while the read loops take theirs
 * from the simulated controller. Google Benchmark runs the registered functions, RatioReporter
 * keeps their times by name, and main divides pairs of them once the runs are over. The ratios are
 * printed beside their targets but do not change the exit code.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "acquisition/DataCapture.h"
#include "acquisition/HostClock.h"
#include "acquisition/SampleWindow.h"
#include "sim/SimulatedUsbDriver.h"

using namespace tz4870;

namespace {

constexpr std::int32_t kCapacity = 30000;
constexpr std::int32_t kRmsCount = 256;
// The lock a capture session takes around each insertion.
std::mutex sessionLock;

// The window as it would be without running sums: the vector shifts on every
// insertion and both statistics are recomputed over the window.
class FromScratchWindow {
  public:
    void Add(double x) {
        std::lock_guard lock(sessionLock);
        // Dropping the oldest value before the push keeps the size from passing kCapacity; at
        // 30000 samples this moves the other 29999 down one place.
        if (static_cast<std::int32_t>(samples.size()) == kCapacity) samples.erase(samples.begin());
        samples.push_back(x);
        long double sum = 0.0L;
        for (double s : samples) sum += s;
        mean = static_cast<double>(sum) / static_cast<double>(samples.size());
        // Until 256 samples are in, the noise covers what there is: 10 samples give n = 10. A full
        // window starts the tail loops at index 30000 - 256 = 29744.
        const std::size_t n = std::min<std::size_t>(kRmsCount, samples.size());
        double tail = 0.0;
        for (std::size_t i = samples.size() - n; i < samples.size(); ++i) tail += samples[i];
        const double m = tail / static_cast<double>(n);
        double squares = 0.0;
        for (std::size_t i = samples.size() - n; i < samples.size(); ++i) {
            squares += (samples[i] - m) * (samples[i] - m);
        }
        // Rounds to two decimals: 3.016 becomes 301.6, then 302.1 with the half added, is cut to
        // 302 and ends as 3.02.
        rms = std::trunc(std::sqrt(squares / static_cast<double>(n)) * 100.0 + 0.5) / 100.0;
    }

    std::vector<double> samples;
    double mean = 0.0;
    double rms = 0.0;
};

std::vector<std::int32_t> Codes() {
    // The fixed seed gives each benchmark that calls this the same codes, so their times differ by
    // the window and not by the data.
    std::mt19937 random(3);
    std::normal_distribution<double> noise(2048.0, 3.0);
    // The size must stay 65536, a power of two, because the callers wrap their index with &
    // 0xFFFF: index 65536 comes back to 0.
    std::vector<std::int32_t> codes(1 << 16);
    for (std::int32_t& code : codes) code = static_cast<std::int32_t>(std::round(noise(random)));
    return codes;
}

void BM_SampleWindowAddSample(benchmark::State& state) {
    const auto codes = Codes();
    SampleWindow window;
    window.SetCapacity(kCapacity);
    window.SetRmsCount(kRmsCount);
    // Fills the window before timing starts, so that each timed insertion also has to push out an
    // old sample.
    for (std::int32_t i = 0; i < kCapacity; ++i)
        window.AddSample(codes[static_cast<std::size_t>(i) & 0xFFFF]);
    std::size_t i = 0;
    for (auto _ : state) {
        window.AddSample(codes[i++ & 0xFFFF]);
        benchmark::DoNotOptimize(window.RmsNoise());
    }
}
BENCHMARK(BM_SampleWindowAddSample);

void BM_FromScratchAddSample(benchmark::State& state) {
    const auto codes = Codes();
    FromScratchWindow window;
    // Room for the full window up front keeps reallocation out of the timed loop; Add never holds
    // more than kCapacity values.
    window.samples.reserve(kCapacity);
    for (std::int32_t i = 0; i < kCapacity; ++i) window.Add(codes[static_cast<std::size_t>(i) & 0xFFFF]);
    std::size_t i = 0;
    for (auto _ : state) {
        window.Add(codes[i++ & 0xFFFF]);
        benchmark::DoNotOptimize(window.rms);
    }
}
BENCHMARK(BM_FromScratchAddSample);

// The collection worker's read loop over the in-process simulated
// controller (virtual clock, so the controller costs its protocol work and
// no waiting), with and without the host time stamped beside each code.
template <bool stamped>
void BM_ReadLoop(benchmark::State& state) {
    auto driver = std::make_shared<SimulatedUsbDriver>(SimClock::Mode::Virtual);
    driver->AddController(SimulationConfig{});
    DataCapture capture(driver);
    capture.Reset();
    SampleWindow window;
    window.SetCapacity(kCapacity);
    window.SetRmsCount(kRmsCount);
    for (auto _ : state) {
        const std::int32_t code = capture.ReadSample();
        if constexpr (stamped) {
            // The stamp is read before the lock is taken, so a wait for the lock could not delay
            // it.
            const std::int64_t stamp = HostNowNs();
            std::lock_guard lock(sessionLock);
            window.AddSample(code, stamp);
        } else {
            std::lock_guard lock(sessionLock);
            window.AddSample(code);
        }
    }
}
// main looks the times up under these exact names, so a rename here must be made there too.
BENCHMARK(BM_ReadLoop<true>)->Name("BM_ReadLoopStamped");
BENCHMARK(BM_ReadLoop<false>)->Name("BM_ReadLoopUnstamped");

void BM_SampleWindowAddStamped(benchmark::State& state) {
    const auto codes = Codes();
    SampleWindow window;
    window.SetCapacity(kCapacity);
    window.SetRmsCount(kRmsCount);
    std::size_t i = 0;
    for (auto _ : state) {
        window.AddSample(codes[i++ & 0xFFFF], HostNowNs());
        benchmark::DoNotOptimize(window.RmsNoise());
    }
}
BENCHMARK(BM_SampleWindowAddStamped);

// Prints as usual and keeps each benchmark's time per iteration for the
// ratio printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    // A later run with the same name replaces the earlier time. The base class call keeps the
    // usual console table.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A benchmark left out by a filter has no entry, and operator[] then yields 0; the checks for
    // times above 0 skip its ratio instead of dividing by it.
    const double ours = reporter.times["BM_SampleWindowAddSample"];
    const double naive = reporter.times["BM_FromScratchAddSample"];
    if (ours > 0 && naive > 0) {
        std::printf(
            "AddSample at capacity %d, rmsCount %d: %.1fx faster than the from-scratch window (target >= "
            "20x)\n",
            kCapacity, kRmsCount, naive / ours);
    }
    const double stampedLoop = reporter.times["BM_ReadLoopStamped"];
    const double plainLoop = reporter.times["BM_ReadLoopUnstamped"];
    if (stampedLoop > 0 && plainLoop > 0) {
        std::printf("read loop with host time stamps / without: %.3f (target <= 1.05)\n",
                    stampedLoop / plainLoop);
    }
    const double stampedAdd = reporter.times["BM_SampleWindowAddStamped"];
    if (stampedAdd > 0 && ours > 0) {
        std::printf("AddSample with a stamp taken / without: %.2f\n", stampedAdd / ours);
    }
    benchmark::Shutdown();
    return 0;
}
