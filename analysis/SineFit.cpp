#include "analysis/SineFit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

namespace tz4870 {

namespace {

constexpr int kMostIterations = 40;
// Settled when a step moves the phase at the record's ends by less than
// this: below it the steps are rounding in the sums over millions of
// samples, not progress.
constexpr double kSettledRadians = 1e-7;
// Samples between exact sines when rotating: the rotation's rounding grows
// to a few thousand ulps at most, far below the printed digits.
constexpr std::size_t kRotationRun = 4096;
// The fit's first iterations read about this many samples of a record.
constexpr std::size_t kCoarseSamples = 65536;
// The grid search reads at most this many samples of a record.
constexpr std::size_t kMostGridSamples = 65536;

using Matrix4 = std::array<std::array<double, 5>, 4>;  // normal equations, right-hand side last

// Gaussian elimination with partial pivoting; false when singular.
bool Solve(Matrix4& m, std::array<double, 4>& x, int size) {
    for (int col = 0; col < size; ++col) {
        int pivot = col;
        for (int row = col + 1; row < size; ++row) {
            if (std::abs(m[row][col]) > std::abs(m[pivot][col])) pivot = row;
        }
        if (!(std::abs(m[pivot][col]) > 0)) return false;
        std::swap(m[col], m[pivot]);
        for (int row = col + 1; row < size; ++row) {
            const double factor = m[row][col] / m[col][col];
            for (int k = col; k <= size; ++k) m[row][k] -= factor * m[col][k];
        }
    }
    for (int row = size - 1; row >= 0; --row) {
        double sum = m[row][size];
        for (int k = row + 1; k < size; ++k) sum -= m[row][k] * x[k];
        x[row] = sum / m[row][row];
    }
    return std::isfinite(x[0]);
}

// Calls visit(i, t, cos ωt, sin ωt) for every `stride`-th sample, t from
// the record's middle: by rotation for evenly spaced samples, from libm for
// samples at their own times.
template <typename Visit>
void ForEachPhase(std::size_t n, const SampleTimes& times, double middle, double omega, std::size_t stride,
                  Visit&& visit) {
    if (!times.Uniform()) {
        for (std::size_t i = 0; i < n; i += stride) {
            const double t = times.At(i) - middle;
            visit(i, t, std::cos(omega * t), std::sin(omega * t));
        }
        return;
    }
    const double step = omega * times.periodSeconds * static_cast<double>(stride);
    const double stepCos = std::cos(step);
    const double stepSin = std::sin(step);
    for (std::size_t from = 0; from < n; from += kRotationRun * stride) {
        const double t0 = times.At(from) - middle;
        double c = std::cos(omega * t0);
        double s = std::sin(omega * t0);
        const std::size_t to = std::min(n, from + kRotationRun * stride);
        for (std::size_t i = from; i < to; i += stride) {
            visit(i, times.At(i) - middle, c, s);
            const double next = c * stepCos - s * stepSin;
            s = s * stepCos + c * stepSin;
            c = next;
        }
    }
}

}  // namespace

SineFitResult FitSine(std::span<const std::int32_t> codes, const SampleTimes& times, double startHz) {
    SineFitResult result;
    const std::size_t n = codes.size();
    if (n < 4) return result;
    // Times from the middle of the record, so that a change of frequency
    // barely moves the phase and the equations stay well conditioned.
    const double middle = 0.5 * (times.At(0) + times.At(n - 1));
    double omega = 2.0 * std::numbers::pi * startHz;
    double a = 0.0;  // y = a·cos(ωt) + b·sin(ωt) + c
    double b = 0.0;
    double c = 0.0;
    const double span = times.At(n - 1) - times.At(0);
    // A long, evenly spaced record is first fitted over every few samples,
    // which span it all and so settle the frequency nearly as well; two
    // passes over every sample then finish the fit.
    std::size_t stride = times.Uniform() ? std::max<std::size_t>(1, n / kCoarseSamples) : 1;
    for (int iteration = 0; iteration < kMostIterations; ++iteration) {
        // The first pass fits only a, b and c, to have a and b for the
        // frequency column.
        const int size = iteration == 0 ? 3 : 4;
        Matrix4 m{};
        ForEachPhase(
            n, times, middle, omega, stride, [&](std::size_t i, double t, double cosine, double sine) {
                const std::array<double, 4> column = {cosine, sine, 1.0, t * (b * cosine - a * sine)};
                const double y = codes[i];
                for (int r = 0; r < size; ++r) {
                    for (int k = r; k < size; ++k) m[r][k] += column[r] * column[k];
                    m[r][size] += column[r] * y;
                }
            });
        for (int r = 0; r < size; ++r) {
            for (int k = 0; k < r; ++k) m[r][k] = m[k][r];
        }
        std::array<double, 4> x{};
        if (!Solve(m, x, size)) return result;
        a = x[0];
        b = x[1];
        c = x[2];
        result.iterations = iteration + 1;
        if (size == 4) {
            omega += x[3];
            if (std::abs(x[3]) * span < kSettledRadians) {
                if (stride == 1) {
                    result.converged = true;
                    break;
                }
                stride = 1;
            }
        }
    }
    double squares = 0.0;
    ForEachPhase(n, times, middle, omega, 1, [&](std::size_t i, double, double cosine, double sine) {
        const double residual = codes[i] - (a * cosine + b * sine + c);
        squares += residual * residual;
    });
    result.frequencyHz = omega / (2.0 * std::numbers::pi);
    result.amplitude = std::hypot(a, b);
    result.offset = c;
    // a·cos + b·sin = A·cos(ωt' + φ') with φ' = atan2(-b, a); back to t = 0.
    result.phaseRadians = std::remainder(std::atan2(-b, a) - omega * middle, 2.0 * std::numbers::pi);
    result.residualRms = std::sqrt(squares / static_cast<double>(n));
    return result;
}

double BestThreeParameterHz(std::span<const std::int32_t> codes, double periodSeconds, double fromHz,
                            double toHz, int steps) {
    const std::size_t n = codes.size();
    const std::size_t stride = (n + kMostGridSamples - 1) / kMostGridSamples;
    const SampleTimes times{{}, periodSeconds};
    const double middle = 0.5 * times.At(n - 1);
    double best = fromHz;
    double leastResidual = std::numeric_limits<double>::infinity();
    for (int step = 0; step <= steps; ++step) {
        const double hz = fromHz + (toHz - fromHz) * step / steps;
        Matrix4 m{};
        double squares = 0.0;
        ForEachPhase(n, times, middle, 2.0 * std::numbers::pi * hz, stride,
                     [&](std::size_t i, double, double cosine, double sine) {
                         const std::array<double, 3> column = {cosine, sine, 1.0};
                         const double y = codes[i];
                         squares += y * y;
                         for (int r = 0; r < 3; ++r) {
                             for (int k = r; k < 3; ++k) m[r][k] += column[r] * column[k];
                             m[r][3] += column[r] * y;
                         }
                     });
        for (int r = 0; r < 3; ++r) {
            for (int k = 0; k < r; ++k) m[r][k] = m[k][r];
        }
        std::array<double, 4> rhs{m[0][3], m[1][3], m[2][3], 0.0};
        std::array<double, 4> x{};
        if (!Solve(m, x, 3)) continue;
        // The residual of a least-squares fit: Σy² less the fitted part.
        const double residual = squares - (x[0] * rhs[0] + x[1] * rhs[1] + x[2] * rhs[2]);
        if (residual < leastResidual) {
            leastResidual = residual;
            best = hz;
        }
    }
    return best;
}

}  // namespace tz4870
