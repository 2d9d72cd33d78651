#pragma once

#include "analysis/AnalysisDescriptor.h"
#include "analysis/SineAnalysis.h"

namespace tz4870 {

// SNR, THD, SINAD, SFDR and ENOB of a sine (`tz4870-cli sine`, tz4870.sine,
// View > Sine Analysis).
const AnalysisDescriptor& SineDescriptor();

// The analysis's choices as `arguments` give them (the window's panel takes
// them so too); the converter's resolution is left to the caller.
SineOptions SineOptionsOf(const AnalysisArguments& arguments);

}  // namespace tz4870
