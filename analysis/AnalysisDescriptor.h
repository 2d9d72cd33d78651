#pragma once

#include <functional>
#include <string>
#include <vector>

#include "analysis/AnalysisArguments.h"
#include "analysis/AnalysisParameter.h"
#include "analysis/AnalysisRecord.h"
#include "analysis/AnalysisResult.h"

namespace tz4870 {

// One analysis, described once for every front end: the command line's
// command and its --help, the Python function and its docstring, the
// window's panel (its choice rows), its View menu item and the key that
// remembers whether the panel is open.
struct AnalysisDescriptor {
    // What the analysis reads besides the codes.
    enum class Input {
        Codes,           // the codes alone
        CodesWithTimes,  // the codes and their sample times, or a period
    };

    std::string name;   // the command and the Python function: "sine"
    std::string title;  // the panel's: "Sine Analysis"
    // The View menu item, with its mnemonic: "&Sine Analysis"; empty for an
    // analysis the window has no panel for.
    std::string menuText;
    std::string objectName;    // the panel's object name, which starts its widgets' names: "sine"
    std::string placementKey;  // the window's settings key: "window/sinePanelOpen"
    std::string summary;       // one line, for the command list and the docstring's first line
    // What it does and what it gives, key by key: --help's body and the
    // docstring's, wrapped at 78 columns.
    std::string description;
    // When the record cannot give the figures (exit status 9, AnalysisError).
    std::string refusals;
    // What --json holds beyond the keys above (the curves).
    std::string jsonNote;
    Input input = Input::Codes;
    // The Python function's first argument, the record.
    std::string pythonRecord = "codes_or_recording";
    std::vector<AnalysisParameter> parameters;
    // The analysis of `record` with `arguments`. Throws RuleFailure: Analysis
    // when the record cannot give the figures, EmptyRecord for no codes.
    std::function<AnalysisResult(const AnalysisRecord& record, const AnalysisArguments& arguments)> run;

    AnalysisArguments Arguments() const { return AnalysisArguments(parameters); }
};

}  // namespace tz4870
