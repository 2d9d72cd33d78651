#pragma once

#include <optional>
#include <string_view>

namespace tz4870 {

// A number a request may give: the range it must lie in and whether it must
// be whole. The rule says what it needs ("a resolution from 12 to 20"); each
// front end words the message around that (an option for the command line,
// a keyword for Python).
struct NumberRule {
    double lowest;
    double highest;
    bool whole;
    bool lowestExcluded;
    const char* needs;

    // Finite, inside the range, and whole where it must be: 12.5 is no
    // resolution, and is never cut to 12.
    bool Allows(double value) const;
    // The whole text as a number this rule allows: a whole rule takes only
    // digits and a leading '-'.
    std::optional<double> Parse(std::string_view text) const;
};

}  // namespace tz4870
