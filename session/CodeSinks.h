#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "acquisition/BatchOutlet.h"
#include "session/SinkChannel.h"

namespace tz4870 {

// The sinks attached to one session, and the outlet its runs hand their
// codes to: each batch goes to every sink's own queue (SinkChannel), so a
// slow or failed sink costs the run and the other sinks nothing.
//
// Thread rules: Attach, Detach and the destructor from any thread but a
// sink's own delivery thread. StartRun, Deliver and EndRun come from the
// run's producer (the worker, or the thread that captures), one run at a
// time; StartRun happens before that worker starts.
class CodeSinks : public BatchOutlet {
  public:
    static constexpr std::size_t kDefaultCapacityBytes = std::size_t{64} << 20;

    CodeSinks() = default;
    // Delivers what each sink has queued and joins their threads.
    ~CodeSinks() override;

    CodeSinks(const CodeSinks&) = delete;
    CodeSinks& operator=(const CodeSinks&) = delete;

    // Attached during a run, a sink is told of that run's start first.
    std::shared_ptr<SinkChannel> Attach(std::shared_ptr<CodeSink> sink,
                                        std::size_t capacityBytes = kDefaultCapacityBytes,
                                        SinkQueue::Overflow overflow = SinkQueue::Overflow::DropOldest);
    // Delivers what the sink has queued, then joins its thread. Nothing
    // when it is not attached.
    void Detach(const std::shared_ptr<SinkChannel>& channel);

    void StartRun(RunInfo run);
    void Deliver(std::vector<std::int32_t>& codes, std::vector<std::int64_t>& stampsNs) override;
    // After the run's last batch. `end.codes` is filled in here.
    void EndRun(RunEnd end);

  private:
    using Channels = std::vector<std::shared_ptr<SinkChannel>>;

    // The list at this moment: a producer pushes outside the lock, since a
    // waiting queue may hold it there.
    std::shared_ptr<const Channels> Current() const;

    mutable std::mutex mutex;
    std::shared_ptr<const Channels> channels = std::make_shared<Channels>();
    std::shared_ptr<const RunInfo> run;
    // The producer's own.
    std::int64_t next = 0;
};

}  // namespace tz4870
