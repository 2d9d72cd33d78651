#pragma once

#include "analysis/AnalysisDescriptor.h"

namespace tz4870 {

// The noise analysis: figures of every code, the spectral density and the
// Allan deviation (`tz4870-cli analyze`, tz4870.analyze, View > Noise
// Analysis).
const AnalysisDescriptor& NoiseDescriptor();

}  // namespace tz4870
