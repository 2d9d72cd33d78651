#pragma once

#include <cstdint>
#include <utility>

#include "analysis/AnalysisResult.h"
#include "analysis/CodeDensity.h"
// ConverterCodeRange: a full-range test must reach both ends of it.
#include "datafiles/CodeLine.h"

namespace tz4870 {

// The code-density test's figures under the keys the command line prints:
// input, line, samples, codes [lo, hi], the dnl and inl curves [code, lsb]
// (inl one longer: the top transition, below code hi + 1), their
// least and greatest values, missing_codes, hits_per_code and beta_lsb_99.
// The nonlinearities carry six digits (four in text): the record's own
// confidence interval is wider than that.
AnalysisResult LinearityResult(const CodeDensityResult& density);


}  // namespace tz4870
