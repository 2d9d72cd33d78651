/*
 * Fits an offset and a cosine and sine pair per requested order to the codes by solving the
 * least-squares normal equations. The matrices come from a closed-form cosine sum, so the codes
 * are read only for the right-hand sides, in a first pass, and for the residual, in a second. Time
 * is counted from the record's middle, which splits the problem into two smaller systems, each
 * solved by elimination. Both passes use the same sample walker, so the model is evaluated on the
 * same sinusoids it was fitted to.
 */
#include "analysis/HarmonicFit.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <stdexcept>

namespace tz4870 {

namespace {

// Samples walked by repeated multiplication before the phase is computed afresh; it bounds how far
// rounding error can build up.
constexpr std::size_t kRotationRun = 4096;

// Σ cos(α·t) over t = i - (n-1)/2, i = 0 to n-1 (the sines' sum is 0 by
// symmetry): the Dirichlet kernel.
double CosineSum(double alpha, std::size_t n) {
    const double half = std::sin(alpha / 2.0);
    const double count = static_cast<double>(n);
    // Near a multiple of 2π the quotient becomes 0/0, so its limit is used. At alpha = 0 that is
    // n; at alpha = 2π with n = 4, t is ±0.5 and ±1.5, each cosine is -1 and the result is -4.
    if (std::abs(half) < 1e-12) return count * std::cos(alpha * (count - 1.0) / 2.0);
    return std::sin(count * alpha / 2.0) / half;
}

// Solves m·x = rhs (m square, row-major) by Gaussian elimination with
// partial pivoting.
std::vector<double> Solve(std::vector<double> m, std::vector<double> rhs) {
    const std::size_t size = rhs.size();
    for (std::size_t col = 0; col < size; ++col) {
        std::size_t pivot = col;
        for (std::size_t row = col + 1; row < size; ++row) {
            if (std::abs(m[row * size + col]) > std::abs(m[pivot * size + col])) pivot = row;
        }
        // Written as a negated test so that a NaN pivot is refused as well as a zero one. A
        // repeated order gives two equal rows, which cancel to zeros and end here.
        if (!(std::abs(m[pivot * size + col]) > 0))
            throw std::invalid_argument("the harmonics cannot be told apart");
        for (std::size_t k = 0; k < size; ++k) std::swap(m[col * size + k], m[pivot * size + k]);
        std::swap(rhs[col], rhs[pivot]);
        for (std::size_t row = col + 1; row < size; ++row) {
            const double factor = m[row * size + col] / m[col * size + col];
            // Starting at col is enough: the entries to its left are already zero in both rows.
            for (std::size_t k = col; k < size; ++k) m[row * size + k] -= factor * m[col * size + k];
            rhs[row] -= factor * rhs[col];
        }
    }
    std::vector<double> x(size);
    // Back substitution from the last unknown up. The test decrements after comparing, so the
    // unsigned index covers size - 1 down to 0 without wrapping.
    for (std::size_t row = size; row-- > 0;) {
        double sum = rhs[row];
        for (std::size_t k = row + 1; k < size; ++k) sum -= m[row * size + k] * x[k];
        x[row] = sum / m[row * size + row];
    }
    return x;
}

// Calls visit(i, powers) with powers[k - 1] = e^(i·k·θ·t) for k = 1 to
// `highest`, t from the record's middle.
template <typename Visit>
void ForEachSample(std::size_t n, double theta, int highest, Visit&& visit) {
    const double middle = 0.5 * static_cast<double>(n - 1);
    const std::complex<double> step = std::polar(1.0, theta);
    std::vector<std::complex<double>> powers(static_cast<std::size_t>(highest));
    for (std::size_t from = 0; from < n; from += kRotationRun) {
        // Each run restarts from the exact phase. With n = 10000 the runs start at 0, 4096 and
        // 8192, and the second begins at t = 4096 - 4999.5 = -903.5.
        std::complex<double> base = std::polar(1.0, theta * (static_cast<double>(from) - middle));
        const std::size_t to = std::min(n, from + kRotationRun);
        for (std::size_t i = from; i < to; ++i) {
            powers[0] = base;
            // Harmonic k + 1 is the previous one times the fundamental, which spares a sine and
            // cosine call per order.
            for (std::size_t k = 1; k < powers.size(); ++k) powers[k] = powers[k - 1] * base;
            visit(i, powers);
            base *= step;
        }
    }
}

}  // namespace

HarmonicFitResult FitHarmonics(std::span<const std::int32_t> codes, double radiansPerSample,
                               std::span<const int> orders) {
    const std::size_t n = codes.size();
    const std::size_t count = orders.size();
    // Needs at least one order, and each must be 1 or more, since order h is read from powers[h -
    // 1].
    const int highest = *std::max_element(orders.begin(), orders.end());
    // The cosines with the offset, and the sines: the two sets are
    // orthogonal over a record centred on t = 0.
    std::vector<double> cosMatrix((count + 1) * (count + 1));
    std::vector<double> sinMatrix(count * count);
    cosMatrix[0] = static_cast<double>(n);
    for (std::size_t j = 0; j < count; ++j) {
        const double aj = radiansPerSample * orders[j];
        cosMatrix[j + 1] = cosMatrix[(j + 1) * (count + 1)] = CosineSum(aj, n);
        for (std::size_t k = 0; k < count; ++k) {
            const double ak = radiansPerSample * orders[k];
            const double difference = CosineSum(aj - ak, n);
            const double sum = CosineSum(aj + ak, n);
            // From cos a·cos b = (cos(a-b) + cos(a+b))/2, and the line below from the matching
            // rule for sines. On the diagonal the difference term is n, so those entries lie
            // around n/2.
            cosMatrix[(j + 1) * (count + 1) + k + 1] = 0.5 * (difference + sum);
            sinMatrix[j * count + k] = 0.5 * (difference - sum);
        }
    }
    std::vector<double> cosRhs(count + 1, 0.0);
    std::vector<double> sinRhs(count, 0.0);
    ForEachSample(n, radiansPerSample, highest, [&](std::size_t i, const auto& powers) {
        const double y = codes[i];
        cosRhs[0] += y;
        for (std::size_t j = 0; j < count; ++j) {
            const std::complex<double>& p = powers[static_cast<std::size_t>(orders[j] - 1)];
            cosRhs[j + 1] += y * p.real();
            sinRhs[j] += y * p.imag();
        }
    });
    const std::vector<double> cosines = Solve(std::move(cosMatrix), std::move(cosRhs));
    const std::vector<double> sines = Solve(std::move(sinMatrix), std::move(sinRhs));

    HarmonicFitResult result;
    result.offset = cosines[0];
    // The amplitude is independent of phase: a cosine part of 3 and a sine part of 4 give 5.
    for (std::size_t j = 0; j < count; ++j) result.amplitudes.push_back(std::hypot(cosines[j + 1], sines[j]));
    ForEachSample(n, radiansPerSample, highest, [&](std::size_t i, const auto& powers) {
        double model = cosines[0];
        for (std::size_t j = 0; j < count; ++j) {
            const std::complex<double>& p = powers[static_cast<std::size_t>(orders[j] - 1)];
            model += cosines[j + 1] * p.real() + sines[j] * p.imag();
        }
        const double residual = codes[i] - model;
        result.residualSquares += residual * residual;
    });
    return result;
}

}  // namespace tz4870
