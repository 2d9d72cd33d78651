#include "analysis/SineFit.h"

#include <array>
#include <cmath>
#include <numbers>

namespace tz4870 {

namespace {

constexpr int kMostIterations = 40;
// Settled when a step moves the phase at the record's ends by less than
// this: below it the steps are rounding in the sums over millions of
// samples, not progress.
constexpr double kSettledRadians = 1e-7;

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
    return true;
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
    for (int iteration = 0; iteration < kMostIterations; ++iteration) {
        // The first pass fits only a, b and c, to have a and b for the
        // frequency column.
        const int size = iteration == 0 ? 3 : 4;
        Matrix4 m{};
        for (std::size_t i = 0; i < n; ++i) {
            const double t = times.At(i) - middle;
            const double cosine = std::cos(omega * t);
            const double sine = std::sin(omega * t);
            const std::array<double, 4> column = {cosine, sine, 1.0, t * (b * cosine - a * sine)};
            const double y = codes[i];
            for (int r = 0; r < size; ++r) {
                for (int k = r; k < size; ++k) m[r][k] += column[r] * column[k];
                m[r][size] += column[r] * y;
            }
        }
        for (int r = 0; r < size; ++r) {
            for (int k = 0; k < r; ++k) m[r][k] = m[k][r];
        }
        std::array<double, 4> x{};
        if (!Solve(m, x, size)) break;
        a = x[0];
        b = x[1];
        c = x[2];
        result.iterations = iteration + 1;
        if (size == 4) {
            omega += x[3];
            if (std::abs(x[3]) * span < kSettledRadians) break;
        }
    }
    double squares = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = times.At(i) - middle;
        const double residual = codes[i] - (a * std::cos(omega * t) + b * std::sin(omega * t) + c);
        squares += residual * residual;
    }
    result.frequencyHz = omega / (2.0 * std::numbers::pi);
    result.amplitude = std::hypot(a, b);
    result.offset = c;
    // a·cos + b·sin = A·cos(ωt' + φ') with φ' = atan2(-b, a); back to t = 0.
    result.phaseRadians = std::remainder(std::atan2(-b, a) - omega * middle, 2.0 * std::numbers::pi);
    result.residualRms = std::sqrt(squares / static_cast<double>(n));
    return result;
}

}  // namespace tz4870
