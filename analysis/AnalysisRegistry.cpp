/*
 * Lists the analyses, finds one by name and runs it with its refusals turned into RuleFailure.
 */
#include "analysis/AnalysisRegistry.h"

#include <array>
#include <stdexcept>

#include "analysis/LinearityDescriptor.h"
#include "analysis/NoiseDescriptor.h"
#include "analysis/SineDescriptor.h"
#include "rules/RuleFailure.h"

namespace tz4870 {

std::span<const AnalysisDescriptor* const> Analyses() {
    // Built once, on the first call, and static so that the returned span stays valid; the order
    // here is the order callers see.
    static const std::array<const AnalysisDescriptor*, 3> analyses{
        &NoiseDescriptor(),
        &LinearityDescriptor(),
        &SineDescriptor(),
    };
    return analyses;
}

const AnalysisDescriptor* FindAnalysis(std::string_view name) {
    for (const AnalysisDescriptor* analysis : Analyses()) {
        if (analysis->name == name) return analysis;
    }
    return nullptr;
}

AnalysisResult RunAnalysis(const AnalysisDescriptor& analysis, const AnalysisRecord& record,
                           const AnalysisArguments& arguments) {
    try {
        return analysis.run(record, arguments);
    } catch (const std::invalid_argument& refusal) {
        throw RuleFailure(FailureKind::Analysis, refusal.what());
    }
}

}  // namespace tz4870
