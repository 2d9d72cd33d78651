/*
 * Keeps everything under one mutex, so a test thread can read copies while another thread delivers
 * batches. One condition variable serves both directions: Take waits on it while held, and the two
 * Wait methods wait on it until the sink has been called. A test that wants a batch stopped inside
 * Take calls Hold(true) first, then WaitForTake, then Hold(false).
 */
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "session/CodeSink.h"

namespace tz4870 {

// A sink that keeps what it is told, and can be held inside Take until the
// test lets it go, or made to give up.
class RecordingSink : public CodeSink {
  public:
    void RunStarted(const RunInfo& run) override {
        std::lock_guard guard(mutex);
        events.push_back("start " + run.id);
        runs.push_back(run);
    }
    bool Take(const CodeBatch& batch) override {
        std::unique_lock guard(mutex);
        // Counted before the wait, so WaitForTake can return while this batch is still held and
        // absent from codes and firsts.
        ++taking;
        changed.notify_all();
        // The wait gives up the mutex, so Hold and the getters can run while Take is blocked.
        changed.wait(guard, [this] { return !held; });
        firsts.push_back(batch.first);
        codes.insert(codes.end(), batch.codes.begin(), batch.codes.end());
        // A refused batch has already been recorded, so its codes still show up in Codes().
        return !refuse;
    }
    void RunEnded(const RunInfo& run, const RunEnd& end) override {
        std::lock_guard guard(mutex);
        events.push_back("end " + run.id);
        ends.push_back(end);
        changed.notify_all();
    }

    void Hold(bool on) {
        std::lock_guard guard(mutex);
        held = on;
        changed.notify_all();
    }
    void RefuseFromNowOn() {
        std::lock_guard guard(mutex);
        refuse = true;
    }
    // Until a batch has reached Take (held or not).
    void WaitForTake() {
        std::unique_lock guard(mutex);
        changed.wait(guard, [this] { return taking > 0; });
    }
    // There is no time limit: if fewer than count runs end, the test hangs here.
    void WaitForEnds(std::size_t count) {
        std::unique_lock guard(mutex);
        changed.wait(guard, [&] { return ends.size() >= count; });
    }

    std::vector<std::int32_t> Codes() const {
        std::lock_guard guard(mutex);
        return codes;
    }
    std::vector<std::int64_t> Firsts() const {
        std::lock_guard guard(mutex);
        return firsts;
    }
    std::vector<std::string> Events() const {
        std::lock_guard guard(mutex);
        return events;
    }
    std::vector<RunInfo> Runs() const {
        std::lock_guard guard(mutex);
        return runs;
    }
    std::vector<RunEnd> Ends() const {
        std::lock_guard guard(mutex);
        return ends;
    }

  private:
    mutable std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    bool refuse = false;
    int taking = 0;
    std::vector<std::int32_t> codes;
    std::vector<std::int64_t> firsts;
    std::vector<std::string> events;
    std::vector<RunInfo> runs;
    std::vector<RunEnd> ends;
};

}  // namespace tz4870
