// The sine analysis where records are hard: a tone beside DC or Nyquist,
// short records, records without noise, host times with gaps. Each figure
// is held against a reference computed here from IEEE 1057 and 1241 on the
// same record: a least-squares fit, at the tone's true frequency, of an
// offset, the tone and its harmonics, whose residual is the noise.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/SineAnalysis.h"

namespace tz4870 {

namespace {

constexpr double kPi = std::numbers::pi;
// A 16-bit converter, 0.9 of full scale, 1 LSB of noise: SINAD about 86 dB.
constexpr int kBits = 16;
constexpr double kAmplitude = 0.9 * 32768.0;
constexpr std::size_t kLength = 65536;

struct Tone {
    double cycles = 0.0;  // in the record
    double noiseLsb = 1.0;
    std::vector<std::pair<int, double>> harmonics{{2, -90.0}, {3, -80.0}};  // order, dBc
    double amplitude = kAmplitude;
    double phase = 0.3;
    std::size_t length = kLength;
    std::uint64_t seed = 1;
};

std::vector<std::int32_t> Codes(const Tone& tone) {
    std::mt19937_64 generator(tone.seed);
    std::normal_distribution<double> noise(0.0, tone.noiseLsb);
    std::vector<std::int32_t> codes(tone.length);
    for (std::size_t i = 0; i < tone.length; ++i) {
        const double angle =
            2.0 * kPi * tone.cycles * static_cast<double>(i) / static_cast<double>(tone.length);
        double y = 3.0 + tone.amplitude * std::cos(angle + tone.phase);
        for (const auto& [order, dbc] : tone.harmonics)
            y += tone.amplitude * std::pow(10.0, dbc / 20.0) * std::cos(order * angle + 0.7 * order);
        if (tone.noiseLsb > 0) y += noise(generator);
        codes[i] = static_cast<std::int32_t>(std::lround(y));
    }
    return codes;
}

// Solves a·x = b by Gaussian elimination with partial pivoting.
std::vector<double> Solve(std::vector<std::vector<double>> a, std::vector<double> b) {
    const std::size_t n = b.size();
    for (std::size_t c = 0; c < n; ++c) {
        std::size_t p = c;
        for (std::size_t r = c + 1; r < n; ++r)
            if (std::abs(a[r][c]) > std::abs(a[p][c])) p = r;
        std::swap(a[c], a[p]);
        std::swap(b[c], b[p]);
        for (std::size_t r = c + 1; r < n; ++r) {
            const double f = a[r][c] / a[c][c];
            for (std::size_t k = c; k < n; ++k) a[r][k] -= f * a[c][k];
            b[r] -= f * b[c];
        }
    }
    std::vector<double> x(n);
    for (std::size_t r = n; r-- > 0;) {
        double s = b[r];
        for (std::size_t k = r + 1; k < n; ++k) s -= a[r][k] * x[k];
        x[r] = s / a[r][r];
    }
    return x;
}

struct Reference {
    double amplitude = 0.0;
    double snrDb = 0.0;
    double sinadDb = 0.0;
    double thdDb = 0.0;
    double largestHarmonicDbc = 0.0;
};

// The window's weights, from its published coefficients.
std::vector<double> WindowWeights(SineOptions::Window window, std::size_t n) {
    std::vector<double> a{1.0};
    if (window == SineOptions::Window::Hann) a = {0.5, 0.5};
    if (window == SineOptions::Window::BlackmanHarris7)
        a = {0.27105140069342, 0.43329793923448, 0.21812299954311, 0.06592544638803,
             0.01081174209837, 0.00077658482522, 0.00001388721735};
    std::vector<double> w(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t m = 0; m < a.size(); ++m)
            w[i] += (m % 2 ? -1.0 : 1.0) * a[m] * std::cos(2.0 * kPi * m * i / n);
    }
    return w;
}

// IEEE 1057's fit with the frequency known: columns 1, cos kωt, sin kωt for
// the tone (k = 1) and each harmonic the analysis measured. IEEE 1241's
// figures from it: the noise is the residual's mean square over the degrees
// of freedom left, the distortion the harmonics' power. With `weights`, the
// noise is the residual's mean square through them: what IEEE 1241's DFT
// method measures in the bins outside the lobes, by Parseval.
Reference ReferenceFigures(const std::vector<std::int32_t>& codes, double cycles,
                           const std::vector<int>& orders, const std::vector<double>& weights = {}) {
    const std::size_t n = codes.size();
    std::vector<int> all{1};
    all.insert(all.end(), orders.begin(), orders.end());
    const std::size_t p = 1 + 2 * all.size();
    std::vector<std::vector<double>> a(p, std::vector<double>(p, 0.0));
    std::vector<double> b(p, 0.0);
    std::vector<double> column(p);
    const auto fill = [&](std::size_t i) {
        const double angle = 2.0 * kPi * cycles * static_cast<double>(i) / static_cast<double>(n);
        column[0] = 1.0;
        for (std::size_t k = 0; k < all.size(); ++k) {
            column[1 + 2 * k] = std::cos(all[k] * angle);
            column[2 + 2 * k] = std::sin(all[k] * angle);
        }
    };
    for (std::size_t i = 0; i < n; ++i) {
        fill(i);
        for (std::size_t r = 0; r < p; ++r) {
            for (std::size_t c = 0; c < p; ++c) a[r][c] += column[r] * column[c];
            b[r] += column[r] * codes[i];
        }
    }
    const std::vector<double> x = Solve(a, b);
    double residual = 0.0;
    double weightSum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        fill(i);
        double model = 0.0;
        for (std::size_t r = 0; r < p; ++r) model += x[r] * column[r];
        const double w = weights.empty() ? 1.0 : weights[i] * weights[i];
        residual += w * (codes[i] - model) * (codes[i] - model);
        weightSum += w;
    }
    const auto power = [&](std::size_t k) {
        return (x[1 + 2 * k] * x[1 + 2 * k] + x[2 + 2 * k] * x[2 + 2 * k]) / 2;
    };
    // The fit takes p + 1 degrees of freedom (the frequency too) from the
    // noise it leaves.
    const double noise = residual / weightSum * static_cast<double>(n) / static_cast<double>(n - p - 1);
    double harmonics = 0.0;
    double largest = 0.0;
    for (std::size_t k = 1; k < all.size(); ++k) {
        harmonics += power(k);
        largest = std::max(largest, power(k));
    }
    Reference ref;
    ref.amplitude = std::sqrt(2.0 * power(0));
    ref.snrDb = 10.0 * std::log10(power(0) / noise);
    ref.sinadDb = 10.0 * std::log10(power(0) / (noise + harmonics));
    ref.thdDb = 10.0 * std::log10(harmonics / power(0));
    ref.largestHarmonicDbc = 10.0 * std::log10(largest / power(0));
    return ref;
}

SineOptions Options(SineOptions::Window window, int highest = 5) {
    SineOptions options;
    options.window = window;
    options.highestHarmonic = highest;
    options.bits = kBits;
    return options;
}

SineResult Analyse(const std::vector<std::int32_t>& codes, const SineOptions& options) {
    return AnalyseSine(codes, SampleTimes{{}, 1.0}, options);
}

std::string Refusal(const std::vector<std::int32_t>& codes, const SineOptions& options) {
    try {
        Analyse(codes, options);
    } catch (const std::invalid_argument& error) {
        return error.what();
    }
    return "accepted";
}

int LobeBins(SineOptions::Window window) {
    switch (window) {
        case SineOptions::Window::Rectangular:
            return 1;
        case SineOptions::Window::Hann:
            return 3;
        default:
            return 8;
    }
}

bool FromTheFit(const SineResult& r) {
    for (const std::string& w : r.warnings)
        if (w.find("figures from a fit") != std::string::npos) return true;
    return false;
}

// Every figure within `tolerance` dB of the reference (amplitude and ENOB
// as the dB they stand for), whose noise is measured as the analysis says
// it measured it: through the window or, where the lobes overlap, in time.
void ExpectFiguresOf(const Tone& tone, const SineResult& r, double tolerance) {
    std::vector<int> orders;
    for (const SineHarmonic& h : r.harmonics) orders.push_back(h.order);
    const std::vector<std::int32_t> codes = Codes(tone);
    const Reference ref =
        ReferenceFigures(codes, tone.cycles, orders,
                         FromTheFit(r) ? std::vector<double>{} : WindowWeights(r.window, codes.size()));
    const Reference plain = ReferenceFigures(codes, tone.cycles, orders);
    EXPECT_NEAR(r.frequencyHz * static_cast<double>(tone.length), tone.cycles, 1e-3);
    EXPECT_NEAR(20.0 * std::log10(r.amplitudeCodes / ref.amplitude), 0.0, tolerance);
    ASSERT_TRUE(r.snrDb && r.sinadDb && r.thdDb && r.sfdrDb && r.enobBits && r.fitSinadDb);
    EXPECT_NEAR(*r.snrDb, ref.snrDb, tolerance);
    EXPECT_NEAR(*r.sinadDb, ref.sinadDb, tolerance);
    EXPECT_NEAR(*r.thdDb, ref.thdDb, tolerance);
    EXPECT_NEAR(*r.sfdrDb, -ref.largestHarmonicDbc, tolerance);
    EXPECT_NEAR(*r.enobBits, (ref.sinadDb - 1.76) / 6.02, tolerance / 6.02);
    // IEEE 1241's SINAD from the four-parameter fit's residual.
    EXPECT_NEAR(*r.fitSinadDb, plain.sinadDb, tolerance);
}

const SineOptions::Window kWindows[] = {SineOptions::Window::BlackmanHarris7, SineOptions::Window::Hann,
                                        SineOptions::Window::Rectangular};

// A window other than bh7 leaks a tone between bins above this record's
// noise (a warning says so), so those take whole cycles only.
bool Coherent(double cycles) {
    return cycles == std::round(cycles);
}

TEST(SineEdges, TonesBesideDcAreMeasuredFromThreeCyclesAndRefusedBelow) {
    for (const double cycles : {1.0, 1.5, 2.0, 2.4, 2.9}) {
        SCOPED_TRACE(cycles);
        for (const SineOptions::Window window : kWindows) {
            const std::string refusal = Refusal(Codes({cycles}), Options(window));
            EXPECT_NE(refusal.find("from DC"), std::string::npos) << refusal;
            EXPECT_NE(refusal.find("record at least 3 cycles"), std::string::npos) << refusal;
        }
    }
    for (const double cycles :
         {3.0, 3.5, 4.0, 5.0, 6.0, 7.5, 8.0, 9.0, 10.0, 12.0, 15.5, 16.0, 17.0, 18.0, 20.0, 24.5, 30.0}) {
        SCOPED_TRACE(cycles);
        const Tone tone{cycles};
        const std::vector<std::int32_t> codes = Codes(tone);
        for (const SineOptions::Window window : kWindows) {
            if (window != SineOptions::Window::BlackmanHarris7 && !Coherent(cycles)) continue;
            SCOPED_TRACE(WindowName(window));
            const SineResult r = Analyse(codes, Options(window));
            ExpectFiguresOf(tone, r, cycles <= LobeBins(window) + 2 ? 0.3 : 0.1);
        }
    }
}

TEST(SineEdges, TonesBesideNyquistAreMeasuredToABinAndRefusedWithin) {
    const double half = kLength / 2.0;
    for (const double below : {0.3, 0.5, 0.9}) {
        SCOPED_TRACE(below);
        for (const SineOptions::Window window : kWindows) {
            const std::string refusal = Refusal(Codes({half - below}), Options(window));
            EXPECT_NE(refusal.find("below Nyquist, within a bin of it"), std::string::npos) << refusal;
        }
    }
    for (const double below : {1.0, 1.5, 2.0, 3.0, 5.0, 8.0, 10.0, 12.5, 20.0, 30.0}) {
        SCOPED_TRACE(below);
        const Tone tone{half - below};
        const std::vector<std::int32_t> codes = Codes(tone);
        for (const SineOptions::Window window : kWindows) {
            if (window != SineOptions::Window::BlackmanHarris7 && !Coherent(below)) continue;
            SCOPED_TRACE(WindowName(window));
            const SineResult r = Analyse(codes, Options(window));
            ExpectFiguresOf(tone, r, below <= LobeBins(window) + 2 ? 0.3 : 0.1);
        }
    }
}

// The second harmonic of a tone a quarter bin below fs/4 folds to half a
// bin below Nyquist, where it and its alias overlap.
TEST(SineEdges, AHarmonicBesideNyquistIsMeasured) {
    const Tone tone{kLength / 4.0 - 0.25, 1.0, {{2, -80.0}}};
    const SineResult r = Analyse(Codes(tone), Options(SineOptions::Window::BlackmanHarris7, 3));
    ASSERT_FALSE(r.harmonics.empty());
    EXPECT_EQ(r.harmonics.front().order, 2);
    EXPECT_NEAR(r.harmonics.front().dbc, -80.0, 0.1);
    ExpectFiguresOf(tone, r, 0.1);
}

// Each bin is counted once: with no distortion, SINAD and SNR agree, and
// SNR follows the noise the record holds, at every length. A short record's
// noise is measured in few bins, so each length takes as many records as
// make 65536 samples, and the means are held to the limits.
TEST(SineEdges, NoiseIsCountedOnceAtEveryLength) {
    for (const std::size_t length : {256u, 1024u, 4096u, 16384u, 65536u}) {
        SCOPED_TRACE(length);
        const std::size_t records = std::max<std::size_t>(4, kLength / length);
        // A whole, odd number of cycles, away from both edges.
        const double cycles = 2.0 * std::floor(static_cast<double>(length) * 0.0617) + 1.0;
        for (const SineOptions::Window window : kWindows) {
            SCOPED_TRACE(WindowName(window));
            double snrError = 0.0;
            double gap = 0.0;
            for (std::uint64_t seed = 1; seed <= records; ++seed) {
                const Tone tone{cycles, 4.0, {}, kAmplitude, 0.3, length, seed};
                const std::vector<std::int32_t> codes = Codes(tone);
                const SineResult r = Analyse(codes, Options(window));
                std::vector<int> orders;
                for (const SineHarmonic& h : r.harmonics) orders.push_back(h.order);
                const Reference ref =
                    ReferenceFigures(codes, cycles, orders,
                                     FromTheFit(r) ? std::vector<double>{} : WindowWeights(window, length));
                ASSERT_TRUE(r.snrDb && r.sinadDb);
                snrError += *r.snrDb - ref.snrDb;
                gap += *r.sinadDb - *r.snrDb;
            }
            EXPECT_NEAR(snrError / static_cast<double>(records), 0.0, 0.1);
            EXPECT_NEAR(gap / static_cast<double>(records), 0.0, length < 4096 ? 0.05 : 0.02);
        }
    }
}

// A record with no noise at all (an exact fs/4 sine of whole codes): the
// figures that would divide by nothing are none, and say why.
TEST(SineEdges, NoiseBelowWhatTheRecordResolvesIsNoFigure) {
    std::vector<std::int32_t> codes(4096);
    for (std::size_t i = 0; i < codes.size(); ++i) codes[i] = i % 4 == 0 ? 20000 : i % 4 == 2 ? -20000 : 0;
    const SineResult r = Analyse(codes, Options(SineOptions::Window::BlackmanHarris7));
    EXPECT_FALSE(r.snrDb);
    EXPECT_FALSE(r.sinadDb);
    EXPECT_FALSE(r.enobBits);
    EXPECT_FALSE(r.fitSinadDb);
    EXPECT_FALSE(r.fitEnobFsBits);
    bool said = false;
    for (const std::string& w : r.warnings)
        said = said || w.find("below what the record resolves") != std::string::npos;
    EXPECT_TRUE(said);
}

TEST(SineEdges, FullScaleFiguresFollowIeee1241) {
    const Tone tone{1000.37};
    const SineResult r = Analyse(Codes(tone), Options(SineOptions::Window::BlackmanHarris7));
    const double toFullScale = 20.0 * std::log10(32768.0 / r.amplitudeCodes);
    EXPECT_NEAR(*r.snrDbfs, *r.snrDb + toFullScale, 1e-9);
    EXPECT_NEAR(*r.sfdrDbfs, *r.sfdrDb + toFullScale, 1e-9);
    // ENOB = log2(full-scale range / (√12 · rms residual)).
    const double residualRms = r.amplitudeCodes / std::sqrt(2.0) / std::pow(10.0, *r.fitSinadDb / 20.0);
    EXPECT_NEAR(*r.fitEnobFsBits, std::log2(65536.0 / (std::sqrt(12.0) * residualRms)), 1e-9);
    // 0.9 of full scale: 0.15 bit more than against the amplitude, which the
    // data-sheet convention (SINAD - 1.76) / 6.02 gives nearly alike.
    EXPECT_NEAR(*r.fitEnobFsBits - *r.fitEnobBits, std::log2(1.0 / 0.9), 0.01);
    EXPECT_EQ(r.window, SineOptions::Window::BlackmanHarris7);
    EXPECT_EQ(r.highestHarmonic, 5);
}

bool Warns(const SineResult& r, const std::string& text) {
    for (const std::string& w : r.warnings)
        if (w.find(text) != std::string::npos) return true;
    return false;
}

TEST(SineEdges, WarningsForClippingASecondToneAndFewCycles) {
    // Clipped at both rails of 16 bits.
    Tone loud{1000.37, 1.0, {}, 40000.0};
    std::vector<std::int32_t> clipped = Codes(loud);
    for (std::int32_t& c : clipped) c = std::clamp(c, -32768, 32767);
    const SineResult rails = Analyse(clipped, Options(SineOptions::Window::BlackmanHarris7));
    EXPECT_TRUE(Warns(rails, "clipped: it reaches the lowest code, -32768,")) << rails.warnings.size();
    EXPECT_TRUE(Warns(rails, "and the highest, 32767,"));
    EXPECT_FALSE(Warns(Analyse(Codes({1000.37}), Options(SineOptions::Window::BlackmanHarris7)), "clipped"));

    // Two equal tones: the second is named.
    std::vector<std::int32_t> two(kLength);
    for (std::size_t i = 0; i < kLength; ++i) {
        const double t = static_cast<double>(i) / kLength;
        two[i] = static_cast<std::int32_t>(
            std::lround(10000 * std::cos(2 * kPi * 1000.37 * t) + 10000 * std::cos(2 * kPi * 5100.2 * t)));
    }
    const SineResult second = Analyse(two, Options(SineOptions::Window::BlackmanHarris7));
    EXPECT_TRUE(Warns(second, "a second tone near"))
        << (second.warnings.empty() ? "" : second.warnings.back());

    EXPECT_TRUE(
        Warns(Analyse(Codes({5.5}), Options(SineOptions::Window::BlackmanHarris7)), "only 5.5 cycles"));
    EXPECT_FALSE(
        Warns(Analyse(Codes({50.5}), Options(SineOptions::Window::BlackmanHarris7)), "cycles in the record"));
}

// Host times with a missed sample or a longer gap are refused with where
// the gap lies; without gaps, the jitter limit comes from the intervals.
TEST(SineEdges, HostTimesWithGapsAreRefused) {
    const double period = 1e-3;
    std::mt19937_64 generator(3);
    std::normal_distribution<double> scatter(0.0, 2e-6);
    const struct {
        const char* name;
        double cycles;
        std::size_t gapAt;
        double gapSeconds;
    } cases[] = {{"missed sample", 655.3, 30000, period},
                 {"50 ms gap", 655.3, 12345, 0.05},
                 {"no gap", 655.3, 0, 0.0},
                 {"no gap, beside DC", 5.3, 0, 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::int32_t> codes = Codes({c.cycles});
        std::vector<double> seconds(codes.size());
        for (std::size_t i = 0; i < codes.size(); ++i)
            seconds[i] = static_cast<double>(i) * period + scatter(generator) +
                         (c.gapAt && i >= c.gapAt ? c.gapSeconds : 0.0);
        if (c.gapAt == 0) {
            const SineResult r =
                AnalyseSine(codes, SampleTimes{seconds, 0.0}, Options(SineOptions::Window::BlackmanHarris7));
            EXPECT_NEAR(r.frequencyHz * kLength * period, c.cycles, 1e-3);
            ASSERT_TRUE(r.jitterLimitDb);
            EXPECT_NEAR(*r.jitterLimitDb, -20.0 * std::log10(2.0 * kPi * r.frequencyHz * 2e-6), 0.2);
            continue;
        }
        try {
            AnalyseSine(codes, SampleTimes{seconds, 0.0}, Options(SineOptions::Window::BlackmanHarris7));
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& error) {
            const std::string what = error.what();
            EXPECT_NE(what.find("before sample " + std::to_string(c.gapAt)), std::string::npos) << what;
            EXPECT_NE(what.find("a missed sample or a gap"), std::string::npos) << what;
        }
    }
}

}  // namespace

}  // namespace tz4870
