/*
 * Measures how fast a LogRun at period 0 gets points from an in-process simulated controller into
 * a file, against a plain ReadSample loop. The two parts use separate drivers with the same
 * configuration, so both start at the beginning of the seeded code sequence. The logging part then
 * samples the queue length while driving the run, and FileHoldsEveryPoint generates the sequence
 * once more to check the file. The exit code depends on that check and the point count, not on the
 * rates.
 */
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "acquisition/CaptureOwner.h"
#include "datafiles/DataFileHeader.h"
#include "session/LogRun.h"
#include "sim/BoardCatalogue.h"
#include "sim/NoiseModel.h"
#include "sim/SimulatedUsbDriver.h"

using namespace tz4870;

namespace {

using Clock = std::chrono::steady_clock;

// Sends errors of the run to stderr, so that a failed run explains itself. The override is
// noexcept and must not let an exception out.
class BenchOwner : public CaptureOwner {
  public:
    void ReportWorkerError(const WorkerError& error) noexcept override {
        std::fprintf(stderr, "%s: %s\n", error.caption.c_str(), error.text.c_str());
    }
};

long PeakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // A high-water mark, in KiB on Linux, that does not go down when memory is released.
    return usage.ru_maxrss;
}

double Seconds(Clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

// Every line of the file against the codes the simulator serves, in order.
bool FileHoldsEveryPoint(const std::filesystem::path& path, std::int32_t points,
                         const SimulationConfig& config) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    // Skips the five header lines unchecked; the model below has to start at the first point.
    for (int i = 0; i < 5; ++i) std::getline(in, line);
    NoiseModel model(config);
    const BoardCoding coding = BoardCatalogue::CodingFor(config.part, config.BoardName());
    for (std::int32_t i = 0; i < points; ++i) {
        if (!std::getline(in, line) || line != std::to_string(model.NextCode(0.0, coding)) + "\r") {
            std::fprintf(stderr, "point %d missing or wrong: '%s'\n", i, line.c_str());
            return false;
        }
    }
    // True only if END is the last line: the final getline has to fail.
    return std::getline(in, line) && line == "END\r" && !std::getline(in, line);
}

}  // namespace

int main(int argc, char** argv) {
    const std::int32_t points = argc > 1 ? std::atoi(argv[1]) : 5000000;
    const SimulationConfig config;

    auto bareDriver = std::make_shared<SimulatedUsbDriver>();
    bareDriver->AddController(config);
    double bareRate = 0.0;
    {
        // The block ends this link before the logging run starts, so the two do not overlap.
        DataCapture link(bareDriver);
        link.Reset();
        // Summing and printing the codes keeps the reads from being optimised away.
        std::int64_t sink = 0;
        const auto start = Clock::now();
        for (std::int32_t i = 0; i < points; ++i) sink += link.ReadSample();
        bareRate = points / Seconds(Clock::now() - start);
        std::printf("bare read loop: %.0f samples/s (checksum %lld)\n", bareRate,
                    static_cast<long long>(sink));
    }

    auto driver = std::make_shared<SimulatedUsbDriver>();
    driver->AddController(config);
    BenchOwner owner;
    owner.AdoptLink(std::make_unique<DataCapture>(driver));
    const auto path = std::filesystem::temp_directory_path() / "tz4870-logging-bench.adc";
    const auto header = DataFileHeader::ForLog(owner.Link()->GetPartName(), 12, 4.096, 1.0, points);

    // Taken after the bare loop, so the growth reported later is only what the run needs beyond
    // the peak reached so far.
    const long rssBefore = PeakRssKb();
    CodeSinks sinks;
    LogRun run(owner, sinks);
    std::size_t peakQueue = 0;
    const auto start = Clock::now();
    run.Start(path, header, 0);
    // Stands in for a program's timer: OnTimer is called until it reports the end, with a wait
    // whose deadline is 15 ms ahead in between. The queue length is looked at once per pass, so a
    // short peak between two passes can be missed.
    for (;;) {
        peakQueue = std::max(peakQueue, run.Queued());
        if (run.OnTimer() == LogRun::Tick::Ended) break;
        run.WaitForEnd(Clock::now() + std::chrono::milliseconds(15));
    }
    const double logRate = points / Seconds(Clock::now() - start);
    const long rssGrowth = PeakRssKb() - rssBefore;

    // The file is read only if the run counted all its points, and before it is removed.
    const bool complete = run.PointsWritten() == points && FileHoldsEveryPoint(path, points, config);
    std::filesystem::remove(path);
    std::printf("logging run: %d points at period 0 in %.0f points/s, %.2f of the bare read rate\n", points,
                logRate, logRate / bareRate);
    std::printf("queue peak %zu of %zu; peak memory grew by %ld KiB during the run\n", peakQueue,
                LogRun::kQueueCapacity, rssGrowth);
    std::printf("every point in the file, in order, then END: %s\n", complete ? "yes" : "NO");
    return complete ? 0 : 1;
}
