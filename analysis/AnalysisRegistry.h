#pragma once

#include <span>
#include <string_view>

#include "analysis/AnalysisDescriptor.h"

namespace tz4870 {

// Every analysis, in the order the front ends list them (View menu, command
// list, module). Adding one is its own files plus its line in
// AnalysisRegistry.cpp.
std::span<const AnalysisDescriptor* const> Analyses();
// Null for a name no analysis has.
const AnalysisDescriptor* FindAnalysis(std::string_view name);

// The descriptor's run, an analysis's own refusal (std::invalid_argument)
// given the Analysis kind.
AnalysisResult RunAnalysis(const AnalysisDescriptor& analysis, const AnalysisRecord& record,
                           const AnalysisArguments& arguments);

}  // namespace tz4870
