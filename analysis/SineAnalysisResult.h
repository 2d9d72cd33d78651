#pragma once

#include "analysis/AnalysisResult.h"
#include "analysis/SineAnalysis.h"

namespace tz4870 {

// A sine record's figures under the keys the command line prints, each to
// the digits the record supports (frequencies ten, amplitude and offset
// eight, decibels five, bits four); jitter_limit_db is none without the
// samples' own times; then the harmonics [order, frequency_hz, dbc] (a
// `harmonic:` line each in text) and the warnings (a `warning:` line each),
// led by one saying so when the record's rate was not given and its
// frequencies are in cycles per sample.
AnalysisResult SineAnalysisResult(const SineResult& sine, bool rateGiven);

}  // namespace tz4870
