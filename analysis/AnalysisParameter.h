#pragma once

#include <optional>
#include <string>

#include "rules/ChoiceRule.h"
#include "rules/NumberRule.h"

namespace tz4870 {

// One parameter of an analysis, as every front end offers it: the command
// line as --`cliName` VALUE, Python as the keyword `pythonName`, the window as
// a choice row of the analysis's panel when `panelLabel` is set.
struct AnalysisParameter {
    enum class Type {
        Number,     // `number`'s range (whole or not)
        Choice,     // one of `choice`'s names
        CodeRange,  // LO:HI, a window of codes
    };

    std::string cliName;
    std::string pythonName;
    Type type = Type::Number;
    const NumberRule* number = nullptr;
    const ChoiceRule* choice = nullptr;
    // The value's name in a usage line ("MS"); a choice shows its names.
    std::string valueName;
    // What it is, for --help and the docstring; says its default.
    std::string help;
    // A number's value when none is given; none: the analysis decides (the
    // record's own, or leaves the figures it needs out).
    std::optional<double> defaultNumber;
    // Shown as a row of the panel under this label; empty: not in the panel.
    std::string panelLabel;
    std::string panelToolTip;

    // What a value needs, for a front end's message: the rule's words.
    std::string Needs() const;
};

}  // namespace tz4870
