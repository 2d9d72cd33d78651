#pragma once

#include <cstddef>
#include <vector>

namespace tz4870 {

// A cosine-sum window for the spectrum of one whole record:
// w[n] = Σ (-1)^m·a_m·cos(2π·m·n/N), periodic, so that a tone on a bin puts
// its power into the main lobe alone.
class SpectrumWindow {
  public:
    static SpectrumWindow BlackmanHarris7();
    static SpectrumWindow Hann();
    static SpectrumWindow Rectangular();

    // Bins on each side of a tone's bin that hold its main lobe, for a tone
    // anywhere between two bins.
    int LobeBins() const { return lobeBins; }
    // a_m with their signs, (-1)^m·a_m: w[n] = Σ term_m·cos(m·θ).
    std::vector<double> SignedTerms() const;
    // The mean of w² over a whole period (a_0² + Σ a_m²/2): a tone of power
    // P puts P·N²·MeanSquare() into its lobe's bins, counted both sides.
    double MeanSquare() const;
    // The equivalent noise bandwidth in bins, MeanSquare() / a_0²: a tone on
    // a bin holds this many times its peak bin's power in its lobe.
    double NoiseBandwidthBins() const;
    // Multiplies `samples` (N of them) by the window in place, one sine and
    // cosine per sample.
    void Apply(double* samples, std::size_t n) const;
    // The window at the sample whose angle 2π·n/N has the cosine given: a
    // caller walking the record in another order than Apply's finds the
    // same value.
    double AtCosine(double cosine) const;
    // The share of a tone's power this window leaves outside its main lobe
    // (and outside the DC lobe) when the tone sits `offsetBins` (0 to 0.5)
    // off a bin: what a record that is not coherent leaks.
    double Leakage(double offsetBins) const;

  private:
    SpectrumWindow(std::vector<double> coefficients, int lobeBins);

    std::vector<double> coefficients;
    int lobeBins;
};

}  // namespace tz4870
