/*
 * Describes a window by its cosine coefficients alone and derives the rest from them. Apply and
 * AtCosine evaluate it sample by sample, MeanSquare and NoiseBandwidthBins follow from the
 * coefficients directly, and Leakage measures a windowed test tone by transform. The coefficients
 * are stored without their alternating signs, which SignedTerms and AtCosine each put in, so the
 * two must keep the same convention.
 */
#include "analysis/SpectrumWindow.h"

#include <cmath>
#include <memory>
#include <numbers>

#include "analysis/FftwMemory.h"

namespace tz4870 {

SpectrumWindow::SpectrumWindow(std::vector<double> coefficients, int lobeBins)
    : coefficients(std::move(coefficients)), lobeBins(lobeBins) {}

SpectrumWindow SpectrumWindow::BlackmanHarris7() {
    // Zeros at ±7 bins; a tone between bins spreads over ±8, side lobes
    // below -180 dB.
    return SpectrumWindow({0.27105140069342, 0.43329793923448, 0.21812299954311, 0.06592544638803,
                           0.01081174209837, 0.00077658482522, 0.00001388721735},
                          8);
}

SpectrumWindow SpectrumWindow::Hann() {
    return SpectrumWindow({0.5, 0.5}, 3);
}

SpectrumWindow SpectrumWindow::Rectangular() {
    return SpectrumWindow({1.0}, 1);
}

void SpectrumWindow::Apply(double* samples, std::size_t n) const {
    // A single coefficient is the rectangular window, whose factor is 1 throughout.
    if (coefficients.size() == 1) return;
    for (std::size_t i = 0; i < n; ++i) {
        const double theta = 2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n);
        samples[i] *= AtCosine(std::cos(theta));
    }
}

std::vector<double> SpectrumWindow::SignedTerms() const {
    std::vector<double> terms(coefficients);
    for (std::size_t m = 1; m < terms.size(); m += 2) terms[m] = -terms[m];
    return terms;
}

double SpectrumWindow::MeanSquare() const {
    double sum = coefficients[0] * coefficients[0];
    // Over a whole period each cos² averages one half and products of different cosines average
    // zero. Hann gives 0.25 + 0.125 = 0.375, hence a noise bandwidth of 0.375 / 0.25 = 1.5 bins.
    for (std::size_t m = 1; m < coefficients.size(); ++m) sum += 0.5 * coefficients[m] * coefficients[m];
    return sum;
}

double SpectrumWindow::NoiseBandwidthBins() const {
    return MeanSquare() / (coefficients[0] * coefficients[0]);
}

double SpectrumWindow::AtCosine(double cosine) const {
    // cos(mθ) by the Chebyshev recurrence from cos θ.
    double previous = 1.0;
    double current = cosine;
    double w = coefficients[0];
    for (std::size_t m = 1; m < coefficients.size(); ++m) {
        // Here `current` is cos(mθ). The odd terms are subtracted, which puts the minimum at the
        // record's start: Hann gives 0.5 - 0.5 = 0 at θ = 0 and 0.5 + 0.5 = 1 at θ = π.
        w += (m % 2 == 1 ? -1.0 : 1.0) * coefficients[m] * current;
        const double next = 2.0 * cosine * current - previous;
        previous = current;
        current = next;
    }
    return w;
}

double SpectrumWindow::Leakage(double offsetBins) const {
    // A tone a quarter of the way up a record of this length: far enough
    // from DC and Nyquist that the far side lobes of both sides count.
    constexpr std::size_t kLength = 4096;
    constexpr std::size_t kBins = kLength / 2 + 1;
    const double cycles = kLength / 4 + offsetBins;
    const auto input = FftwArray<double>(kLength);
    const auto output = FftwArray<fftw_complex>(kBins);
    for (std::size_t i = 0; i < kLength; ++i) {
        input.get()[i] = std::cos(2.0 * std::numbers::pi * cycles * static_cast<double>(i) / kLength);
    }
    Apply(input.get(), kLength);
    const FftwPlan plan = MakeFftwPlan([&] {
        // FFTW_ESTIMATE leaves the arrays untouched while planning, so the tone can be in place
        // already; a measuring plan would overwrite it.
        return fftw_plan_dft_r2c_1d(static_cast<int>(kLength), input.get(), output.get(), FFTW_ESTIMATE);
    });
    fftw_execute(plan.get());
    // A half rounds up here: an offset of 0.5 makes 1024.5 cycles and the peak bin 1025, with the
    // lobe counted around that.
    const auto peak = static_cast<std::size_t>(std::lround(cycles));
    double inside = 0.0;
    double outside = 0.0;
    // Starting past lobeBins leaves out the DC lobe.
    for (std::size_t k = static_cast<std::size_t>(lobeBins) + 1; k < kBins; ++k) {
        const double power =
            output.get()[k][0] * output.get()[k][0] + output.get()[k][1] * output.get()[k][1];
        // The lobe width is added to k, not taken from the peak, so the unsigned arithmetic cannot
        // wrap.
        const bool lobe =
            k + static_cast<std::size_t>(lobeBins) >= peak && k <= peak + static_cast<std::size_t>(lobeBins);
        (lobe ? inside : outside) += power;
    }
    return inside > 0 ? outside / inside : 1.0;
}

}  // namespace tz4870
