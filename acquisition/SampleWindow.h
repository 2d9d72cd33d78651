#pragma once

#include <cstdint>
#include <vector>

namespace tz4870 {

// The most recent samples (ADC codes), oldest first, up to a capacity, with
// the mean of the window and the RMS noise of the last rmsCount samples kept
// current on every insertion. It takes no lock: its owner (a capture
// session) guards it with the session's own lock, so that two sessions never
// contend.
//
// The statistics equal a from-scratch recomputation in double over the window
// after each insertion, but an insertion costs the same whatever the
// capacity: the codes sit in a ring buffer and exact integer sums follow the
// window and the RMS range.
class SampleWindow {
  public:
    static constexpr std::int32_t kDefaultCapacity = 1000;
    static constexpr std::int32_t kDefaultRmsCount = 64;
    // The time of a sample that has none (read from a data file).
    static constexpr std::int64_t kNoStamp = -1;

    SampleWindow();

    // Empties the window and makes room for `newCapacity` samples, the last
    // allocation the window makes. The statistics and rmsCount stay.
    // Throws std::invalid_argument for a capacity below 1.
    void SetCapacity(std::int32_t newCapacity);
    // Appends, dropping the oldest sample when the window is full, and
    // recomputes the mean and the RMS noise. `stampNs` is the host's
    // monotonic time of the sample (HostNowNs), kept beside it.
    void AddSample(std::int32_t code, std::int64_t stampNs = kNoStamp);
    std::vector<std::int32_t> CopySamples() const;
    // The stamps of the samples CopySamples gives, in the same order.
    std::vector<std::int64_t> CopyStamps() const;
    // Empties the window; the capacity and the statistics stay until the next
    // insertion, so the status line keeps showing the last values.
    void Clear();

    std::int32_t Capacity() const;
    std::int32_t Count() const;
    double Mean() const;
    // Population standard deviation of the last rmsCount samples, rounded
    // half up to a multiple of 0.01.
    double RmsNoise() const;
    std::int32_t RmsCount() const;
    // Takes effect at once on the samples held (an empty window keeps its
    // last statistics until the next insertion). Values below 1 count as 1.
    void SetRmsCount(std::int32_t count);

    // Samples ever added: the newest Added() difference between two reads
    // are the ones that arrived (all the window holds, if it was emptied
    // meanwhile), so a reader that tallies the window, as the histogram's
    // counts do, takes only those.
    std::uint64_t Added() const;

  private:
    std::int32_t At(std::int32_t indexFromOldest) const;
    void TrackRms(std::int32_t code, int direction);
    void RebuildRmsSums();
    double NaiveRms(std::int32_t n) const;
    double ExactRms(std::int32_t n) const;
    std::int32_t RmsRange() const;

    __extension__ using Int128 = __int128;

    std::int32_t capacity = kDefaultCapacity;
    std::vector<std::int32_t> ring;
    // Beside `ring`, slot for slot: a separate array keeps the samples
    // contiguous for the copies the display takes every tick.
    std::vector<std::int64_t> stampRing;
    std::int32_t oldest = 0;
    std::int32_t count = 0;
    double mean = 0.0;
    double rmsNoise = 0.0;
    std::int32_t rmsCount = kDefaultRmsCount;
    std::uint64_t added = 0;

    // Sums over the whole window and over the RMS range (the last
    // min(rmsCount, capacity) samples): 32-bit codes keep them exact, the
    // window sum within 2^62 and the squares of the RMS range within 2^93.
    std::int64_t windowSum = 0;
    std::int32_t rmsTracked = kDefaultRmsCount;
    std::int32_t rmsSumCount = 0;
    std::int64_t rmsSum = 0;
    Int128 rmsSquares = 0;
};

// Each code minus the DC value, for the deviation view of the plots, which
// keep doubles for their coordinates.
std::vector<double> SubtractDc(const std::vector<std::int32_t>& codes, double dc);

}  // namespace tz4870
