#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "analysis/SpectrumWindow.h"

namespace tz4870 {

// |X[k]|², k = 0 to N/2, of the DFT of the whole record (the codes less
// `mean`, through `window`), as FFTW's forward transform scales it.
//
// The record is held only as its codes: a length with a divisor from 8 to
// √N is taken as an N1 x N2 table (Cooley-Tukey's four steps), and the
// spectrum's rows are made a few at a time, each batch from a fresh pass
// over the codes, so that the only large buffers are the result (N/2 + 1
// doubles, the codes' own size) and a batch of about N/8 complex values.
// Both FFTW plans are of the short sides, whose tables are small; the
// twiddles between the steps are computed exactly from each index. Other
// lengths take one transform of the whole record in a buffer of N + 2
// doubles.
std::vector<double> WindowedPowerSpectrum(std::span<const std::int32_t> codes, double mean,
                                          const SpectrumWindow& window);

}  // namespace tz4870
