/*
 * Passes a run's start, its code batches and its end on to the attached channels. The channel list
 * is not changed in place: Attach and Detach swap in a new one under the mutex, so that a run can
 * push to the list it picked up without holding the lock. `next` numbers the run's codes and is
 * used outside the mutex, so StartRun, Deliver and EndRun must follow one another and not overlap.
 */
#include "session/CodeSinks.h"

#include <algorithm>

namespace tz4870 {

CodeSinks::~CodeSinks() {
    for (const auto& channel : *Current()) channel->Finish();
}

std::shared_ptr<SinkChannel> CodeSinks::Attach(std::shared_ptr<CodeSink> sink, std::size_t capacityBytes,
                                               SinkQueue::Overflow overflow) {
    auto channel = std::make_shared<SinkChannel>(std::move(sink), capacityBytes, overflow);
    std::lock_guard guard(mutex);
    // Pushed under the lock before the channel joins the list, so a sink attached during a run
    // gets the start once and ahead of any batch.
    if (run) channel->Push({SinkEvent::Kind::Started, run, nullptr, {}});
    auto grown = std::make_shared<Channels>(*channels);
    grown->push_back(channel);
    channels = std::move(grown);
    return channel;
}

void CodeSinks::Detach(const std::shared_ptr<SinkChannel>& channel) {
    {
        std::lock_guard guard(mutex);
        if (std::find(channels->begin(), channels->end(), channel) == channels->end()) return;
        auto shrunk = std::make_shared<Channels>();
        for (const auto& kept : *channels)
            if (kept != channel) shrunk->push_back(kept);
        channels = std::move(shrunk);
    }
    // Outside the lock, so that a run can go on delivering to the other channels meanwhile.
    channel->Finish();
}

std::shared_ptr<const CodeSinks::Channels> CodeSinks::Current() const {
    std::lock_guard guard(mutex);
    return channels;
}

void CodeSinks::StartRun(RunInfo info) {
    auto started = std::make_shared<const RunInfo>(std::move(info));
    std::shared_ptr<const Channels> now;
    {
        std::lock_guard guard(mutex);
        run = started;
        next = 0;
        now = channels;
    }
    for (const auto& channel : *now) channel->Push({SinkEvent::Kind::Started, started, nullptr, {}});
}

void CodeSinks::Deliver(std::vector<std::int32_t>& codes, std::vector<std::int64_t>& stampsNs) {
    std::shared_ptr<const Channels> now;
    std::shared_ptr<const RunInfo> current;
    {
        std::lock_guard guard(mutex);
        now = channels;
        current = run;
    }
    if (now->empty()) {
        // Counted even without a channel: a sink attached after 500 codes gets its first batch
        // with `first` at 500.
        next += static_cast<std::int64_t>(codes.size());
        codes.clear();
        stampsNs.clear();
        return;
    }
    auto batch = std::make_shared<CodeBatch>();
    batch->run = current;
    batch->first = next;
    next += static_cast<std::int64_t>(codes.size());
    batch->codes = std::move(codes);
    batch->stampsNs = std::move(stampsNs);
    // A moved-from vector has no promised contents; clearing gives the caller both back empty.
    codes.clear();
    stampsNs.clear();
    const std::shared_ptr<const CodeBatch> shared = std::move(batch);
    for (const auto& channel : *now) channel->Push({SinkEvent::Kind::Batch, current, shared, {}});
}

void CodeSinks::EndRun(RunEnd end) {
    end.codes = next;
    std::shared_ptr<const Channels> now;
    std::shared_ptr<const RunInfo> ended;
    {
        std::lock_guard guard(mutex);
        now = channels;
        // Taken out under the lock, so that a later Attach sends no start for an ended run and a
        // second EndRun does nothing.
        ended = std::move(run);
        run.reset();
    }
    if (!ended) return;
    for (const auto& channel : *now) channel->Push({SinkEvent::Kind::Ended, ended, nullptr, end});
}

}  // namespace tz4870
