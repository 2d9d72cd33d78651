#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "analysis/SpectralDensity.h"
#include "analysis/WelchSegments.h"

namespace tz4870 {

// WelchAsd of a run of codes fed block by block, in memory that does not
// grow with the run: the first kWelchSettledLength codes are held until the
// run is known to be at least that long (shorter runs get their own segment
// length at the end); from there on the segment length is fixed and each
// segment is taken as soon as its last code arrives. The segments and their
// order are WelchAsd's, so the density is the same to the last bit.
class StreamingWelch {
  public:
    explicit StreamingWelch(double sampleRateHz);

    void Add(std::span<const std::int32_t> codes);
    // WelchAsd of every code added.
    std::vector<SpectrumPoint> Asd() const;

  private:
    double sampleRateHz;
    // Codes from the next segment's start on.
    std::vector<std::int32_t> pending;
    std::optional<WelchSegments> segments;
};

}  // namespace tz4870
