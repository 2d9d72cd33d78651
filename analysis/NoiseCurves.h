#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "analysis/AllanDeviation.h"
#include "analysis/CodeHistory.h"
#include "analysis/SpectralDensity.h"
#include "analysis/StreamingAllan.h"
#include "analysis/StreamingWelch.h"

namespace tz4870 {

// The curves of the noise analysis, the spectral density and the Allan
// deviation, of every code of a run fed block by block, in memory that does
// not grow with the run: the same for a run in memory (its own history) and
// a file read as it streams (a SpilledCodeHistory).
class NoiseCurves {
  public:
    // `history` is handed every code added.
    NoiseCurves(double sampleRateHz, CodeHistory& history)
        : welch(sampleRateHz), allan(sampleRateHz, history) {}

    void Add(std::span<const std::int32_t> codes) {
        welch.Add(codes);
        allan.Add(codes);
    }

    std::int64_t Count() const { return allan.Count(); }
    std::vector<SpectrumPoint> Asd() const { return welch.Asd(); }
    std::vector<AllanPoint> Adev() const { return allan.Points(); }

  private:
    StreamingWelch welch;
    StreamingAllan allan;
};

}  // namespace tz4870
