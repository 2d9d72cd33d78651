#pragma once

#include "acquisition/CodeBatch.h"

namespace tz4870 {

// A receiver of the codes a session reads: the log writer, a viewer, a
// publisher. Attached to a session's CodeSinks, it is called on a delivery
// thread of its own, in the order of the run: RunStarted, the batches
// (with gaps in `first` where its queue had to drop the oldest), RunEnded.
// A slow sink holds up only itself.
class CodeSink {
  public:
    virtual ~CodeSink() = default;

    virtual void RunStarted(const RunInfo& run) { static_cast<void>(run); }
    // False when the sink can take nothing more (its file failed): nothing
    // further is delivered to it and nobody waits for its room any longer.
    virtual bool Take(const CodeBatch& batch) = 0;
    virtual void RunEnded(const RunInfo& run, const RunEnd& end) {
        static_cast<void>(run);
        static_cast<void>(end);
    }
};

}  // namespace tz4870
