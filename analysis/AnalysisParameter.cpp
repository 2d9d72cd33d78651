/*
 * Picks the wording of a parameter's rule by its type; the matching `number` or `choice` pointer
 * must be set.
 */
#include "analysis/AnalysisParameter.h"

#include "rules/RequestRules.h"

namespace tz4870 {

std::string AnalysisParameter::Needs() const {
    switch (type) {
        case Type::Number:
            return number->needs;
        case Type::Choice:
            return choice->needs;
        case Type::CodeRange:
            return rules::kCodeRangeNeeds;
    }
    return {};
}

}  // namespace tz4870
