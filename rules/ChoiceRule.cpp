/*
 * Finds a word's index among a rule's names by exact, case-sensitive comparison.
 */
#include "rules/ChoiceRule.h"

namespace tz4870 {

std::optional<std::size_t> ChoiceRule::Index(std::string_view name) const {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (name == names[i]) return i;
    }
    return std::nullopt;
}

}  // namespace tz4870
