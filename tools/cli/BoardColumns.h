#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace tz4870 {

// The codes of several boards read together, on their way to the lines
// that print them side by side: each board's thread adds to its column,
// and the printing thread takes a line once every column has its code for
// it or has ended. A board that runs ahead waits while its column holds
// kMostAhead codes, so that a fast board beside a slow one never fills the
// memory.
//
// Thread rules: Add and End from each board's own thread, for its column
// only; NextLine, Stop from the printing thread; FirstStamps once every
// column has ended.
class BoardColumns {
  public:
    static constexpr std::size_t kMostAhead = 65536;

    explicit BoardColumns(std::size_t boards);

    // False once the printing has stopped (the reader went away): the
    // board stops reading.
    bool Add(std::size_t board, const std::vector<std::int32_t>& codes,
             const std::vector<std::int64_t>& stampsNs);
    // The board reads no more (all read, or it failed).
    void End(std::size_t board);
    // The next line, a code or nothing (an ended column) per board; nothing
    // once every column has ended and been taken.
    std::optional<std::vector<std::optional<std::int32_t>>> NextLine();
    // Boards still adding are told to stop at their next block.
    void Stop();
    // Each board's first sample's host time, for those that read one.
    std::vector<std::optional<std::int64_t>> FirstStamps() const;

  private:
    struct Column {
        std::deque<std::int32_t> codes;
        std::optional<std::int64_t> firstStampNs;
        bool ended = false;
    };

    bool LineReady() const;

    mutable std::mutex mutex;
    std::condition_variable changed;
    std::vector<Column> columns;
    bool stopped = false;
};

}  // namespace tz4870
