#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "analysis/SpectrumWindow.h"

namespace tz4870 {

// A run of the spectrum's bins as they are made: powers[i] is |X[bins[i]]|².
using SpectrumBinsVisit =
    std::function<void(std::span<const std::size_t> bins, std::span<const double> powers)>;

// |X[k]|², k = 0 to N/2, of the DFT of the whole record (the codes less
// `mean`, through `window`), as FFTW's forward transform scales it, each bin
// handed to `visit` once, in no particular order.
//
// The record is held only as its codes: a length with a divisor from 8 to
// √N is taken as an N1 x N2 table (Cooley-Tukey's four steps), and the
// spectrum's rows are made a few at a time, each batch from a fresh pass
// over the codes, so that the only large buffer is a batch of about N/24
// complex values (a sixth of the codes' size, a quarter from 2^24 codes on;
// at least 2 MB for a shorter record, which is then made in fewer passes). The window is applied to
// the spectrum, as the convolution of its cosine terms with the bins of the
// plain transform (a batch takes the rows of its lobe each side too), so
// that a pass reads the codes and transforms them, nothing more. Both FFTW
// plans are of the short sides, whose tables are small; the twiddles between
// the steps are computed exactly from each index. Other lengths take one
// transform of the whole record in a buffer of N + 2 doubles.
void WindowedPowerSpectrum(std::span<const std::int32_t> codes, double mean, const SpectrumWindow& window,
                           const SpectrumBinsVisit& visit);

// The longest length up to `n` whose spectrum is made quickly in the
// bounded memory above: one with a divisor from 8 to its square root whose
// two sides have no prime factor above kLargestQuickFactor (FFTW splits them
// with small tables). Most lengths are; of those that are not (a prime, twice
// a prime, one with a large prime factor), one a few codes shorter is.
inline constexpr std::size_t kLargestQuickFactor = 1024;
std::size_t QuickSpectrumLength(std::size_t n);

// The same bins in one vector, bin k at k.
std::vector<double> WindowedPowerSpectrum(std::span<const std::int32_t> codes, double mean,
                                          const SpectrumWindow& window);

}  // namespace tz4870
