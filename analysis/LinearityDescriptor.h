#pragma once

#include "analysis/AnalysisDescriptor.h"
#include "analysis/CodeDensity.h"

namespace tz4870 {

// The code-density test of DNL and INL (`tz4870-cli linearity`,
// tz4870.linearity, View > Linearity).
const AnalysisDescriptor& LinearityDescriptor();

// The test's choices as `arguments` give them (the window's panel takes them
// so too); the converter's range is left to the caller.
CodeDensityOptions LinearityOptions(const AnalysisArguments& arguments);

}  // namespace tz4870
