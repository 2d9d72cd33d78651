#pragma once

#include <pybind11/pybind11.h>

namespace tz4870 {

struct AnalysisResult;

namespace python {

// An analysis result as a dict with the keys and values of the command
// line's --json, built from the result itself: each figure as the number
// the JSON quotes (an int where it prints a whole number, None for none), a
// str or a list, each curve an (n, columns) float64 array of the numbers the
// JSON quotes, taken over from the result without a copy. Called with the
// interpreter's lock held.
pybind11::dict ResultDict(AnalysisResult&& result);

// The module's analyses() (what the registry describes, for the package to
// make its functions of) and run_analysis().
void BindAnalyses(pybind11::module_& module);

}  // namespace python
}  // namespace tz4870
