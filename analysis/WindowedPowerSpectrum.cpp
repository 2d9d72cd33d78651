#include "analysis/WindowedPowerSpectrum.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "analysis/FftwMemory.h"

namespace tz4870 {

namespace {

// The shortest side worth a table: below it a batch of rows would be
// nearly the whole record.
constexpr std::size_t kShortestSide = 8;
// The rows N1/2 + 1 are made in this many batches: a batch holds about N/8
// complex values, half the codes' size.
constexpr std::size_t kBatches = 4;
// Columns read at once: four cache lines of each row, so that the rows'
// pages are visited a few times per batch rather than once per column.
constexpr std::size_t kColumnBlock = 64;

// The largest divisor of n from kShortestSide to √n, or 0.
std::size_t ShortSide(std::size_t n) {
    for (auto side = static_cast<std::size_t>(std::sqrt(static_cast<double>(n))); side >= kShortestSide;
         --side) {
        if (n % side == 0) return side;
    }
    return 0;
}

std::vector<double> WholeRecord(std::span<const std::int32_t> codes, double mean,
                                const SpectrumWindow& window) {
    const std::size_t n = codes.size();
    const std::size_t bins = n / 2 + 1;
    // The power takes the place of the spectrum it comes from.
    std::vector<double> data(2 * bins);
    auto* spectrum = reinterpret_cast<fftw_complex*>(data.data());
    const FftwPlan plan = MakeFftwPlan(
        [&] { return fftw_plan_dft_r2c_1d(static_cast<int>(n), data.data(), spectrum, FFTW_ESTIMATE); });
    for (std::size_t i = 0; i < n; ++i) data[i] = static_cast<double>(codes[i]) - mean;
    window.Apply(data.data(), n);
    fftw_execute(plan.get());
    for (std::size_t k = 0; k < bins; ++k)
        data[k] = spectrum[k][0] * spectrum[k][0] + spectrum[k][1] * spectrum[k][1];
    data.resize(bins);
    return data;
}

// With n = N2·n1 + n2 and k = k1 + N1·k2:
//   X[k] = Σ_n2 e^(-2πi·n2·k2/N2) · e^(-2πi·n2·k1/N) · Σ_n1 x[n] e^(-2πi·n1·k1/N1).
// A real record needs rows k1 = 0 to N1/2 only: row N1 - k1 holds the
// conjugates of row k1's bins mirrored about N/2.
std::vector<double> InTable(std::span<const std::int32_t> codes, double mean, const SpectrumWindow& window,
                            std::size_t n1) {
    const std::size_t n = codes.size();
    const std::size_t n2 = n / n1;
    const std::size_t rows = n1 / 2 + 1;
    const std::size_t batch = (rows + kBatches - 1) / kBatches;

    auto column = FftwArray<double>(n1);
    auto columnSpectrum = FftwArray<fftw_complex>(n1 / 2 + 1);
    auto table = FftwArray<fftw_complex>(batch * n2);
    const FftwPlan columnPlan = MakeFftwPlan([&] {
        return fftw_plan_dft_r2c_1d(static_cast<int>(n1), column.get(), columnSpectrum.get(), FFTW_ESTIMATE);
    });
    const int rowLength = static_cast<int>(n2);
    // The window at sample N2·n1 + n2, whose angle is θ1 + θ2 (θ1 = 2π·n1/N1,
    // θ2 = 2π·n2/N), is Σ term_m·(cos mθ1·cos mθ2 - sin mθ1·sin mθ2): the
    // terms of each row's angle are tabulated once, those of the column's
    // once per column, and a column's window is then a few products per
    // sample that the compiler can vectorise.
    const std::vector<double> terms = window.SignedTerms();
    const std::size_t order = terms.size();
    std::vector<double> rowCos(order * n1);
    std::vector<double> rowSin(order * n1);
    for (std::size_t m = 0; m < order; ++m) {
        for (std::size_t r = 0; r < n1; ++r) {
            // m·r reduced modulo N1 keeps the angle exact.
            const double angle =
                2.0 * std::numbers::pi * static_cast<double>((m * r) % n1) / static_cast<double>(n1);
            rowCos[m * n1 + r] = terms[m] * std::cos(angle);
            rowSin[m * n1 + r] = terms[m] * std::sin(angle);
        }
    }
    std::vector<double> columnWindow(n1);
    // The codes of a few neighbouring columns are read together, row by row,
    // so that each cache line of the record is fetched once per batch rather
    // than once per column.
    std::vector<double> block(kColumnBlock * n1);

    std::vector<double> power(n / 2 + 1);
    for (std::size_t first = 0; first < rows; first += batch) {
        const std::size_t count = std::min(batch, rows - first);
        for (std::size_t c = 0; c < n2; ++c) {
            const std::size_t inBlock = c % kColumnBlock;
            if (inBlock == 0) {
                const std::size_t width = std::min(kColumnBlock, n2 - c);
                for (std::size_t r = 0; r < n1; ++r) {
                    const std::int32_t* row = codes.data() + n2 * r + c;
                    for (std::size_t j = 0; j < width; ++j)
                        block[j * n1 + r] = static_cast<double>(row[j]) - mean;
                }
            }
            std::fill(columnWindow.begin(), columnWindow.end(), 0.0);
            for (std::size_t m = 0; m < order; ++m) {
                const double angle =
                    2.0 * std::numbers::pi * static_cast<double>(m * c) / static_cast<double>(n);
                const double cos2 = std::cos(angle);
                const double sin2 = std::sin(angle);
                const double* rc = rowCos.data() + m * n1;
                const double* rs = rowSin.data() + m * n1;
                for (std::size_t r = 0; r < n1; ++r) columnWindow[r] += rc[r] * cos2 - rs[r] * sin2;
            }
            const double* samples = block.data() + inBlock * n1;
            for (std::size_t r = 0; r < n1; ++r) column.get()[r] = samples[r] * columnWindow[r];
            fftw_execute(columnPlan.get());
            // The twiddles e^(-2πi·c·k1/N) of the batch's rows by rotation
            // from the first, exact from its whole index: a batch holds at
            // most N1/2 rows, so the rounding grows to a few hundred ulps.
            const double step = -2.0 * std::numbers::pi * static_cast<double>(c) / static_cast<double>(n);
            const double stepRe = std::cos(step);
            const double stepIm = std::sin(step);
            const double turn =
                -2.0 * std::numbers::pi * static_cast<double>((c * first) % n) / static_cast<double>(n);
            double re = std::cos(turn);
            double im = std::sin(turn);
            for (std::size_t k1 = first; k1 < first + count; ++k1) {
                const fftw_complex& v = columnSpectrum.get()[k1];
                fftw_complex& out = table.get()[(k1 - first) * n2 + c];
                out[0] = v[0] * re - v[1] * im;
                out[1] = v[0] * im + v[1] * re;
                const double nextRe = re * stepRe - im * stepIm;
                im = re * stepIm + im * stepRe;
                re = nextRe;
            }
        }
        const int howMany = static_cast<int>(count);
        const FftwPlan rowPlan = MakeFftwPlan([&] {
            return fftw_plan_many_dft(1, &rowLength, howMany, table.get(), nullptr, 1, rowLength, table.get(),
                                      nullptr, 1, rowLength, FFTW_FORWARD, FFTW_ESTIMATE);
        });
        fftw_execute(rowPlan.get());
        for (std::size_t k1 = first; k1 < first + count; ++k1) {
            const bool ownMirror = k1 == 0 || 2 * k1 == n1;
            for (std::size_t k2 = 0; k2 < n2; ++k2) {
                const fftw_complex& v = table.get()[(k1 - first) * n2 + k2];
                const double p = v[0] * v[0] + v[1] * v[1];
                const std::size_t k = k1 + n1 * k2;
                if (2 * k <= n) {
                    power[k] = p;
                } else if (!ownMirror) {
                    power[n - k] = p;
                }
            }
        }
    }
    return power;
}

}  // namespace

std::vector<double> WindowedPowerSpectrum(std::span<const std::int32_t> codes, double mean,
                                          const SpectrumWindow& window) {
    const std::size_t side = ShortSide(codes.size());
    return side > 0 ? InTable(codes, mean, window, side) : WholeRecord(codes, mean, window);
}

}  // namespace tz4870
