#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "acquisition/BatchOutlet.h"
#include "acquisition/CaptureOwner.h"
#include "sim/BoardCatalogue.h"
#include "sim/NoiseModel.h"
#include "sim/SimulatedUsbDriver.h"

namespace tz4870 {

// An owner as a capture session would be one, but whose error reports are
// kept for the test and whose pauses of the logging period are recorded and
// only yield, so a run costs no real time.
class WorkerTestOwner : public CaptureOwner {
  public:
    ~WorkerTestOwner() override { StopWorker(true); }

    void ReportWorkerError(const WorkerError& error) noexcept override {
        std::lock_guard lock(mutex);
        errors.push_back(error);
    }
    bool PauseUnlessStopped(std::chrono::milliseconds duration) override {
        {
            std::lock_guard lock(mutex);
            sleeps.push_back(duration);
        }
        std::this_thread::yield();
        return Collecting();
    }

    // The display window read under the owner's lock, as a session reads it
    // while its worker adds to it.
    std::int32_t DisplayCount() const {
        return WithDisplay([](const SampleWindow& window) { return window.Count(); });
    }
    std::vector<std::int32_t> DisplaySamples() const {
        return WithDisplay([](const SampleWindow& window) { return window.CopySamples(); });
    }
    SampleWindow DisplayCopy() const {
        return WithDisplay([](const SampleWindow& window) { return window; });
    }

    // Runs `procedure` as a logging run's worker, and waits for it.
    void RunLog(const std::function<void()>& procedure) {
        StartWorker(true, procedure);
        JoinWorker();
    }

    std::vector<WorkerError> Errors() const {
        std::lock_guard lock(mutex);
        return errors;
    }
    std::vector<std::chrono::milliseconds> Sleeps() const {
        std::lock_guard lock(mutex);
        return sleeps;
    }

  private:
    mutable std::mutex mutex;
    std::vector<WorkerError> errors;
    std::vector<std::chrono::milliseconds> sleeps;
};

// One simulated controller on the virtual clock, the link to it, and the
// codes it will serve (noise only, so they do not depend on time).
struct SimulatedBench {
    explicit SimulatedBench(SimulationConfig config = {}) : config(config) {
        serial = driver->AddController(config);
    }

    void Connect(CaptureOwner& owner) { owner.AdoptLink(std::make_unique<DataCapture>(driver)); }

    std::vector<std::int32_t> ExpectedCodes(std::size_t count) const {
        NoiseModel model(config);
        const BoardCoding coding = BoardCatalogue::CodingFor(config.part, config.BoardName());
        std::vector<std::int32_t> codes;
        for (std::size_t i = 0; i < count; ++i) codes.push_back(model.NextCode(0.0, coding));
        return codes;
    }

    SimulationConfig config;
    std::shared_ptr<SimulatedUsbDriver> driver = std::make_shared<SimulatedUsbDriver>();
    std::string serial;
};

// Keeps what a worker hands over, batch by batch, for the test to read from
// another thread.
class RecordingOutlet : public BatchOutlet {
  public:
    void Deliver(std::vector<std::int32_t>& codes, std::vector<std::int64_t>& stampsNs) override {
        std::lock_guard guard(mutex);
        batchSizes.push_back(codes.size());
        all.insert(all.end(), codes.begin(), codes.end());
        stamps.insert(stamps.end(), stampsNs.begin(), stampsNs.end());
        codes.clear();
        stampsNs.clear();
    }
    std::vector<std::int32_t> Codes() const {
        std::lock_guard guard(mutex);
        return all;
    }
    std::vector<std::int64_t> Stamps() const {
        std::lock_guard guard(mutex);
        return stamps;
    }
    std::vector<std::size_t> BatchSizes() const {
        std::lock_guard guard(mutex);
        return batchSizes;
    }

  private:
    mutable std::mutex mutex;
    std::vector<std::int32_t> all;
    std::vector<std::int64_t> stamps;
    std::vector<std::size_t> batchSizes;
};

inline std::size_t ThreadCount() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
    return count;
}

// The process's threads at rest, to count against at the end of a test. One
// thread is started and joined first: ThreadSanitizer's runtime adds a helper
// thread of its own at the first thread start, and that one never leaves.
inline std::size_t ThreadBaseline() {
    std::thread([] {}).join();
    return ThreadCount();
}

// Waits for a condition another thread brings about; a generous limit turns a
// hang into a failure instead of a stuck test run.
inline bool Eventually(const std::function<bool()>& condition) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

}  // namespace tz4870
