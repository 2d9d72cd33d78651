#pragma once

#include <pybind11/pybind11.h>

namespace tz4870 {

struct AnalysisResult;

namespace python {

// An analysis result as the dict its JSON printer's text reads as (the
// keys, nulls, whole numbers and digits of the command line's --json), each
// curve an (n, columns) float64 array of the same numbers, taken over from
// the result without a copy. Called with the interpreter's lock held.
pybind11::dict ResultDict(AnalysisResult&& result);

// The module's linearity() and sine(): the code-density test and the sine
// analysis of `tz4870-cli linearity` and `tz4870-cli sine`.
void BindAnalyses(pybind11::module_& module);

}  // namespace python
}  // namespace tz4870
