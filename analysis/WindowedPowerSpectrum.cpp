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
// The rows N1/2 + 1 are made in this many batches: a batch holds about N/24
// complex values, a sixth of the codes' size, or from kLongRecord codes on
// N/16, a quarter (beside those, FFTW's tables and the batch's floor weigh
// little there). Each batch is a pass over the codes: fewer would hold
// more, more would read the codes more often.
constexpr std::size_t kBatches = 12;
constexpr std::size_t kLongRecord = std::size_t{1} << 24;
constexpr std::size_t kLongRecordBatches = 8;
// A batch may hold this much whatever the record's length: a short record
// is then made in fewer passes, for a size that does not count.
constexpr std::size_t kSmallBatchBytes = std::size_t{2} << 20;
// Columns read at once, row by row: each row's codes of a block share a
// cache line with the next block's, and the block's eight columns, written
// a row at a time, stay in the nearest cache (wider blocks wait on their
// writes, narrower ones on their reads: a record of 2^27 codes takes half
// the time of one of 32 columns).
constexpr std::size_t kColumnBlock = 8;
// Rows ahead whose codes are fetched while a row is read: a block's codes
// of a row lie within one cache line or two.
constexpr std::size_t kPrefetchRows = 16;
// Bins handed on at once from a whole-record transform.
constexpr std::size_t kVisitRun = 4096;

// The largest divisor of n from kShortestSide to √n, or 0.
std::size_t ShortSide(std::size_t n) {
    for (auto side = static_cast<std::size_t>(std::sqrt(static_cast<double>(n))); side >= kShortestSide;
         --side) {
        if (n % side == 0) return side;
    }
    return 0;
}

void WholeRecord(std::span<const std::int32_t> codes, double mean, const SpectrumWindow& window,
                 const SpectrumBinsVisit& visit) {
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
    std::vector<std::size_t> run(kVisitRun);
    for (std::size_t from = 0; from < bins; from += kVisitRun) {
        const std::size_t count = std::min(kVisitRun, bins - from);
        for (std::size_t i = 0; i < count; ++i) run[i] = from + i;
        visit(std::span(run).first(count), std::span(data).subspan(from, count));
    }
}

// The window's taps in the spectrum: w[n] = Σ term_m·cos(2π·m·n/N) makes
// X_w[k] = Σ tap_t·X[k + t], t = -M to M, tap_0 = term_0, tap_±m = term_m/2.
std::vector<double> SpectrumTaps(const SpectrumWindow& window) {
    const std::vector<double> terms = window.SignedTerms();
    const std::size_t reach = terms.size() - 1;
    std::vector<double> taps(2 * reach + 1);
    taps[reach] = terms[0];
    for (std::size_t m = 1; m <= reach; ++m) {
        taps[reach - m] = terms[m] / 2.0;
        taps[reach + m] = terms[m] / 2.0;
    }
    return taps;
}

// With n = N2·n1 + n2 and k = r + N1·k2, for any whole r:
//   X[k] = Σ_n2 e^(-2πi·n2·k2/N2) · e^(-2πi·n2·r/N) · C_n2[r mod N1],
// C_n2 the transform of column n2 over n1. A real record needs rows r = 0
// to N1/2 only: row N1 - r holds the conjugates of row r's bins mirrored
// about N/2. The window's taps reach M rows each side of a row, so a batch
// makes M rows more each side (rows below 0 or beyond N1/2 are rows like
// any other by the formula: C_n2 of a row past N1/2 is the conjugate of
// its mirror's).
void InTable(std::span<const std::int32_t> codes, double mean, const SpectrumWindow& window, std::size_t n1,
             const SpectrumBinsVisit& visit) {
    const std::size_t n = codes.size();
    const std::size_t n2 = n / n1;
    const std::size_t rows = n1 / 2 + 1;
    const std::vector<double> taps = SpectrumTaps(window);
    const std::size_t reach = taps.size() / 2;
    const std::size_t smallBatch = kSmallBatchBytes / (sizeof(fftw_complex) * n2);
    const std::size_t batches = n >= kLongRecord ? kLongRecordBatches : kBatches;
    const std::size_t batch =
        std::max((rows + batches - 1) / batches, smallBatch > 2 * reach ? smallBatch - 2 * reach : 0);
    const std::size_t madeMost = batch + 2 * reach;

    auto table = FftwArray<fftw_complex>(madeMost * n2);
    auto column = FftwArray<double>(n1);
    auto columnSpectrum = FftwArray<fftw_complex>(n1 / 2 + 1);
    const FftwPlan columnPlan = MakeFftwPlan([&] {
        return fftw_plan_dft_r2c_1d(static_cast<int>(n1), column.get(), columnSpectrum.get(), FFTW_ESTIMATE);
    });
    const int rowLength = static_cast<int>(n2);
    // The codes of a few neighbouring columns are read together, row by row,
    // so that a cache line of the record serves several columns, not one.
    std::vector<double> block(kColumnBlock * n1);
    std::vector<double> windowed(2 * n2);
    std::vector<std::size_t> rowBins(n2);
    std::vector<double> rowPowers(n2);

    for (std::size_t first = 0; first < rows; first += batch) {
        const std::size_t count = std::min(batch, rows - first);
        const std::size_t made = count + 2 * reach;
        // The first row made, which may lie below 0.
        const auto lowest = static_cast<std::ptrdiff_t>(first) - static_cast<std::ptrdiff_t>(reach);
        for (std::size_t c = 0; c < n2; ++c) {
            const std::size_t inBlock = c % kColumnBlock;
            if (inBlock == 0) {
                const std::size_t width = std::min(kColumnBlock, n2 - c);
                for (std::size_t r = 0; r < n1; ++r) {
                    const std::int32_t* row = codes.data() + n2 * r + c;
                    // The rows lie pages apart, where the processor does not
                    // fetch ahead by itself: a long record would wait on
                    // every row.
                    if (r + kPrefetchRows < n1) __builtin_prefetch(row + n2 * kPrefetchRows);
                    if (width == kColumnBlock) {
                        for (std::size_t j = 0; j < kColumnBlock; ++j)
                            block[j * n1 + r] = static_cast<double>(row[j]) - mean;
                    } else {
                        for (std::size_t j = 0; j < width; ++j)
                            block[j * n1 + r] = static_cast<double>(row[j]) - mean;
                    }
                }
            }
            std::copy_n(block.data() + inBlock * n1, n1, column.get());
            fftw_execute(columnPlan.get());
            // The twiddles e^(-2πi·c·r/N) of the batch's rows by rotation
            // from the first, exact from its whole index: a batch holds a
            // few hundred rows at most, so the rounding stays within a few
            // hundred ulps.
            const double step = -2.0 * std::numbers::pi * static_cast<double>(c) / static_cast<double>(n);
            const double stepRe = std::cos(step);
            const double stepIm = std::sin(step);
            const std::size_t lowestModN = static_cast<std::size_t>(lowest + static_cast<std::ptrdiff_t>(n));
            const double turn =
                -2.0 * std::numbers::pi * static_cast<double>((c * lowestModN) % n) / static_cast<double>(n);
            double re = std::cos(turn);
            double im = std::sin(turn);
            for (std::size_t i = 0; i < made; ++i) {
                const std::ptrdiff_t r = lowest + static_cast<std::ptrdiff_t>(i);
                const auto k1 = static_cast<std::size_t>(
                    (r % static_cast<std::ptrdiff_t>(n1) + static_cast<std::ptrdiff_t>(n1)) %
                    static_cast<std::ptrdiff_t>(n1));
                const bool mirrored = 2 * k1 > n1;
                const fftw_complex& v = columnSpectrum.get()[mirrored ? n1 - k1 : k1];
                const double vRe = v[0];
                const double vIm = mirrored ? -v[1] : v[1];
                fftw_complex& out = table.get()[i * n2 + c];
                out[0] = vRe * re - vIm * im;
                out[1] = vRe * im + vIm * re;
                const double nextRe = re * stepRe - im * stepIm;
                im = re * stepIm + im * stepRe;
                re = nextRe;
            }
        }
        const int howMany = static_cast<int>(made);
        const FftwPlan rowPlan = MakeFftwPlan([&] {
            return fftw_plan_many_dft(1, &rowLength, howMany, table.get(), nullptr, 1, rowLength, table.get(),
                                      nullptr, 1, rowLength, FFTW_FORWARD, FFTW_ESTIMATE);
        });
        fftw_execute(rowPlan.get());
        for (std::size_t k1 = first; k1 < first + count; ++k1) {
            // Row k1 of the windowed spectrum from the rows k1 - M to k1 + M.
            std::fill(windowed.begin(), windowed.end(), 0.0);
            for (std::size_t t = 0; t < taps.size(); ++t) {
                const double tap = taps[t];
                const double* source = &table.get()[(k1 - first + t) * n2][0];
                for (std::size_t j = 0; j < 2 * n2; ++j) windowed[j] += tap * source[j];
            }
            const bool ownMirror = k1 == 0 || 2 * k1 == n1;
            std::size_t held = 0;
            for (std::size_t k2 = 0; k2 < n2; ++k2) {
                const std::size_t k = k1 + n1 * k2;
                std::size_t bin = k;
                if (2 * k > n) {
                    if (ownMirror) continue;
                    bin = n - k;
                }
                rowBins[held] = bin;
                rowPowers[held] =
                    windowed[2 * k2] * windowed[2 * k2] + windowed[2 * k2 + 1] * windowed[2 * k2 + 1];
                ++held;
            }
            visit(std::span(rowBins).first(held), std::span(rowPowers).first(held));
        }
    }
}

std::size_t LargestPrimeFactor(std::size_t n) {
    std::size_t largest = 1;
    for (std::size_t factor = 2; factor * factor <= n; ++factor) {
        for (; n % factor == 0; n /= factor) largest = factor;
    }
    return std::max(largest, n);
}

}  // namespace

std::size_t QuickSpectrumLength(std::size_t n) {
    for (; n > 0; --n) {
        const std::size_t side = ShortSide(n);
        if (side > 0 && LargestPrimeFactor(side) <= kLargestQuickFactor &&
            LargestPrimeFactor(n / side) <= kLargestQuickFactor)
            return n;
    }
    return 0;
}

void WindowedPowerSpectrum(std::span<const std::int32_t> codes, double mean, const SpectrumWindow& window,
                           const SpectrumBinsVisit& visit) {
    const std::size_t side = ShortSide(codes.size());
    if (side > 0) {
        InTable(codes, mean, window, side, visit);
    } else {
        WholeRecord(codes, mean, window, visit);
    }
}

std::vector<double> WindowedPowerSpectrum(std::span<const std::int32_t> codes, double mean,
                                          const SpectrumWindow& window) {
    std::vector<double> power(codes.size() / 2 + 1);
    WindowedPowerSpectrum(codes, mean, window,
                          [&](std::span<const std::size_t> bins, std::span<const double> powers) {
                              for (std::size_t i = 0; i < bins.size(); ++i) power[bins[i]] = powers[i];
                          });
    return power;
}

}  // namespace tz4870
