/*
 * Checks AnalyseSine against figures worked out from theory. Most tests pass a configuration
 * string through the simulated controller to get codes, analyse them at an even 1 MHz, and compare
 * the result with the SINAD expected of the amplitude and noise that were asked for. Others supply
 * a time for each sample, or synthesise the codes directly where the simulator would not give the
 * record they need. Random generators have fixed seeds, so the limits are held against the same
 * records on each run with a given standard library.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <stdexcept>
#include <string>

#include "analysis/SineAnalysis.h"
#include "analysis/SpectrumWindow.h"
#include "tests/analysis/SimulatedRecord.h"

namespace tz4870 {

namespace {

// A 16-bit converter (312.5 µV per code, ±32768 codes) sampled at 1 MHz;
// 9 V is 28800 codes.
constexpr double kLsbVolts = 20.48 / 65536.0;
constexpr double kRateHz = 1e6;
constexpr std::size_t kSamples = 65536;
// Not coherent: 655.36... cycles in the record.
const std::string kTone = "part=TZ48016C-6;signal=sine;freq=10000.3;amp=9;offset=0.05;";

// Leaving the list of times empty and giving a period makes the samples evenly spaced. Tests that
// need a time for each sample call AnalyseSine themselves.
SineResult Analyse(const std::string& configuration, SineOptions options = {},
                   std::size_t samples = kSamples) {
    const auto codes = SimulatedCodes(configuration, samples, kRateHz);
    return AnalyseSine(codes, SampleTimes{{}, 1.0 / kRateHz}, options);
}

// The SINAD of a sine of amplitude A with white noise σ on an ideal
// quantiser, A and σ in LSB.
double ExpectedSinad(double amplitude, double sigma) {
    // A sine's power is A²/2, and rounding to whole codes adds 1/12 LSB² to the noise. For A =
    // 28800 this gives about 97.0 dB at σ = 0 and 85.8 dB at σ = 1.
    return 10.0 * std::log10(amplitude * amplitude / 2.0 / (sigma * sigma + 1.0 / 12.0));
}

TEST(SineAnalysis, FitRecoversTheTone) {
    const SineResult result = Analyse(kTone + "noise=300");
    EXPECT_NEAR(result.sampleRateHz, kRateHz, 1e-6);
    EXPECT_NEAR(result.frequencyHz, 10000.3, 1e-3);
    EXPECT_NEAR(result.amplitudeCodes, 9.0 / kLsbVolts, 0.5);
    EXPECT_NEAR(result.offsetCodes, 0.05 / kLsbVolts, 0.5);
    // The streamed front() is evaluated only when the check fails, that is when there is a
    // warning, so it does not touch an empty vector.
    EXPECT_TRUE(result.warnings.empty()) << result.warnings.front();
    // Evenly spaced samples have no spread of intervals from which a jitter ceiling could come.
    EXPECT_FALSE(result.jitterLimitDb);
}

TEST(SineAnalysis, SinadFollowsTheNoise) {
    for (const double noiseLsb : {0.0, 0.5, 2.0, 8.0}) {
        // The configuration takes noise in microvolts: 0.5 LSB becomes 156.25.
        const SineResult result = Analyse(kTone + "noise=" + std::to_string(noiseLsb * kLsbVolts * 1e6));
        const double expected = ExpectedSinad(9.0 / kLsbVolts, noiseLsb);
        EXPECT_NEAR(result.sinadDb.value(), expected, 0.3) << noiseLsb;
        EXPECT_NEAR(result.fitSinadDb.value(), expected, 0.3) << noiseLsb;
        EXPECT_NEAR(result.snrDb.value(), expected, 0.3) << noiseLsb;
        EXPECT_NEAR(result.enobBits.value(), (expected - 1.76) / 6.02, 0.05) << noiseLsb;
        // Full scale is 10.24 V, so a 9 V tone falls log2(10.24 / 9), about 0.19 bit, short of it.
        EXPECT_NEAR(result.enobFsBits.value(), result.enobBits.value() + std::log2(10.24 / 9.0), 0.01)
            << noiseLsb;
        // The floor is the noise per bin: the total spread over 32768 bins lies about 45.2 dB
        // below the total itself.
        EXPECT_NEAR(result.noiseFloorDb.value(), -result.snrDb.value() - 10.0 * std::log10(kSamples / 2.0),
                    0.1)
            << noiseLsb;
    }
}

TEST(SineAnalysis, InjectedHarmonicsGiveTheThd) {
    const SineResult result = Analyse(kTone + "noise=300;harmonic=3:-70,5:-80");
    // Powers add, not decibels: 1e-7 + 1e-8 is -69.6 dB. SFDR looks at the strongest spur alone
    // and so stays at 70.
    const double expected = 10.0 * std::log10(std::pow(10.0, -7.0) + std::pow(10.0, -8.0));
    EXPECT_NEAR(result.thdDb.value(), expected, 0.5);
    EXPECT_NEAR(result.sfdrDb.value(), 70.0, 0.5);
    // The list starts at order 2 and runs to 9, so order k sits at index k - 2: the third harmonic
    // at 1, the fifth at 3.
    ASSERT_EQ(result.harmonics.size(), 8u);
    EXPECT_EQ(result.harmonics[1].order, 3);
    EXPECT_NEAR(result.harmonics[1].frequencyHz, 30000.9, 0.01);
    EXPECT_NEAR(result.harmonics[1].dbc, -70.0, 0.5);
    EXPECT_NEAR(result.harmonics[3].dbc, -80.0, 0.5);
    // The sum of noise and distortion.
    const double noise = std::pow(10.0, -ExpectedSinad(9.0 / kLsbVolts, 300e-6 / kLsbVolts) / 10.0);
    // Both terms are powers relative to the tone. The noise adds only about 2.4e-9 to 1.1e-7 of
    // distortion, which puts SINAD near 69.5 dB.
    EXPECT_NEAR(result.sinadDb.value(), -10.0 * std::log10(noise + std::pow(10.0, expected / 10.0)), 0.3);

    SineOptions fewer;
    // Orders 2 to 4 remain. The fifth harmonic is still in the signal but no longer counts towards
    // THD, which drops to the third's -70 dB.
    fewer.highestHarmonic = 4;
    const SineResult low = Analyse(kTone + "noise=300;harmonic=3:-70,5:-80", fewer);
    EXPECT_EQ(low.harmonics.size(), 3u);
    EXPECT_NEAR(low.thdDb.value(), -70.0, 0.5);
}

// A harmonic above the Nyquist frequency folds back: 9 × 100.3 kHz is
// 902.7 kHz, seen at 97.3 kHz.
TEST(SineAnalysis, HarmonicsFoldIntoTheFirstNyquistZone) {
    const SineResult result =
        Analyse("part=TZ48016C-6;noise=300;signal=sine;freq=100300;amp=9;offset=0;harmonic=9:-75");
    ASSERT_EQ(result.harmonics.back().order, 9);
    EXPECT_NEAR(result.harmonics.back().frequencyHz, 97300.0, 1.0);
    EXPECT_NEAR(result.harmonics.back().dbc, -75.0, 0.5);
}

TEST(SineAnalysis, JitterLowersEnobAsTheFormulaSays) {
    const double noiseLsb = 1.0;
    const SineResult clean = Analyse(kTone + "noise=312.5");
    for (const double jitterUs : {0.001, 0.003, 0.01}) {
        const SineResult jittered = Analyse(kTone + "noise=312.5;jitter=" + std::to_string(jitterUs));
        const double sinad = ExpectedSinad(9.0 / kLsbVolts, noiseLsb);
        // Timing errors of σ seconds turn into amplitude errors in proportion to the tone's slope,
        // hence 2πfσ. At 10 ns the limit is about 64.0 dB, far below the 85.8 dB of the noise; at
        // 1 ns it is about 84.0 dB, so both matter and their powers are summed.
        const double jitterSnr = -20.0 * std::log10(2.0 * std::numbers::pi * 10000.3 * jitterUs * 1e-6);
        const double expected =
            -10.0 * std::log10(std::pow(10.0, -sinad / 10.0) + std::pow(10.0, -jitterSnr / 10.0));
        EXPECT_NEAR(jittered.sinadDb.value(), expected, 0.3) << jitterUs;
        EXPECT_NEAR(clean.enobBits.value() - jittered.enobBits.value(), (sinad - expected) / 6.02, 0.06)
            << jitterUs;
    }
}

TEST(SineAnalysis, ANonCoherentToneLeaksWithRectangularOnly) {
    SineOptions rect;
    rect.window = SineOptions::Window::Rectangular;
    const double expected = ExpectedSinad(9.0 / kLsbVolts, 1.0);
    const SineResult leaking = Analyse(kTone + "noise=312.5", rect);
    // The part cycle left at the record's end spreads the tone over the other bins, where it
    // counts as noise. The limit is one-sided because only the size of the damage matters here.
    EXPECT_LT(leaking.snrDb.value(), expected - 20.0);
    ASSERT_FALSE(leaking.warnings.empty());
    EXPECT_NE(leaking.warnings.front().find("not coherent"), std::string::npos);
    const SineResult windowed = Analyse(kTone + "noise=312.5");
    EXPECT_NEAR(windowed.snrDb.value(), expected, 0.3);
    EXPECT_TRUE(windowed.warnings.empty());
    // 1021 whole cycles (1021 × 15.2587890625 Hz): the rectangular window is exact.
    const SineResult coherent =
        Analyse("part=TZ48016C-6;noise=312.5;signal=sine;freq=15579.2236328125;amp=9;offset=0", rect);
    EXPECT_NEAR(coherent.snrDb.value(), expected, 0.3);
    EXPECT_TRUE(coherent.warnings.empty()) << coherent.warnings.front();
    SineOptions hann;
    hann.window = SineOptions::Window::Hann;
    // Hann's side lobes still lift the leakage of this tone above 1 LSB of noise, so it too falls
    // short of the default window.
    EXPECT_LT(Analyse(kTone + "noise=312.5", hann).snrDb.value(), expected - 3.0);
}

TEST(SineAnalysis, ToneOnASimpleFractionOfTheRateIsFlagged) {
    // 125 kHz repeats every eight samples. Without noise the record visits the same few codes over
    // and over, and its rounding error repeats with the tone instead of spreading like noise.
    const SineResult result = Analyse("part=TZ48016C-6;noise=0;signal=sine;freq=125000;amp=9;offset=0");
    ASSERT_FALSE(result.warnings.empty());
    EXPECT_NE(result.warnings.back().find("1/8 of the sample rate"), std::string::npos)
        << result.warnings.back();
}

// The fit takes each sample at its own time; the spectrum cannot, and the
// spread of the intervals sets the ceiling of what SNR can show.
TEST(SineAnalysis, OwnTimesFeedTheFitAndTheJitterCeiling) {
    const SimulationConfig config = SimulationConfig::Parse(kTone + "noise=312.5");
    const BoardCoding coding = BoardCatalogue::CodingFor(config.part, config.BoardName());
    NoiseModel model(config);
    std::mt19937_64 generator(7);
    std::normal_distribution<double> jitter(0.0, 20e-9);
    std::vector<double> seconds(kSamples);
    std::vector<std::int32_t> codes(kSamples);
    for (std::size_t i = 0; i < kSamples; ++i) {
        seconds[i] = static_cast<double>(i) / kRateHz + jitter(generator);
        // The code is taken at the jittered time, so codes and times agree and a fit that uses
        // both sees no jitter.
        codes[i] = model.NextCode(seconds[i], coding);
    }
    const SineResult result = AnalyseSine(codes, SampleTimes{seconds, 0.0}, SineOptions{});
    EXPECT_NEAR(result.frequencyHz, 10000.3, 1e-3);
    // The fit reaches the 85.8 dB of the noise alone, well above the ceiling of about 58.0 dB
    // checked below.
    EXPECT_NEAR(result.fitSinadDb.value(), ExpectedSinad(9.0 / kLsbVolts, 1.0), 0.3);
    ASSERT_TRUE(result.jitterLimitDb);
    // The ceiling is for 20 ns per sample. An interval is the difference of two such errors and
    // spreads √2 times as much, 28.3 ns; using that unscaled would read 3 dB too low.
    EXPECT_NEAR(*result.jitterLimitDb, -20.0 * std::log10(2.0 * std::numbers::pi * 10000.3 * 20e-9), 0.2);
}

TEST(SineAnalysis, RecordsWithoutAToneAreRefused) {
    // Passes only if std::invalid_argument is thrown with the given phrase in its message. Another
    // exception type leaves the lambda and fails the test.
    const auto refuses = [](const std::vector<std::int32_t>& codes, const std::string& mentions) {
        try {
            AnalyseSine(codes, SampleTimes{{}, 1e-6}, SineOptions{});
            ADD_FAILURE() << "accepted; expected " << mentions;
        } catch (const std::invalid_argument& error) {
            EXPECT_NE(std::string(error.what()).find(mentions), std::string::npos) << error.what();
        }
    };
    // These codes are constant as well, but the message has to name the length.
    refuses(std::vector<std::int32_t>(100, 5), "at least 256");
    refuses(std::vector<std::int32_t>(4096, 5), "constant");
    // Noise of 3000 µV is 9.6 LSB, so the codes vary and the record cannot be turned away as
    // constant.
    refuses(SimulatedCodes("part=TZ48016C-6;noise=3000;volts=0", 4096, kRateHz), "no tone");
}

// A record longer than a first guess of its tone covers, with the tone's
// third harmonic at -80 dBc and white noise σ; `burst` a louder tone
// (twice the amplitude) in its first 65536 samples only, which the guess
// from the record's start takes for the tone. Every bin still counts once:
// the burst as noise, as much of it as the window passes.
TEST(SineAnalysis, ALongRecordIsMeasuredOverEveryBinWhereverItsStartPointsTo) {
    constexpr std::size_t kLong = 1500000;
    constexpr double kAmplitude = 10000.0;
    constexpr double kSigma = 2.0;
    constexpr std::size_t kBurst = 65536;
    for (const bool burst : {false, true}) {
        SCOPED_TRACE(burst ? "a louder tone at the start" : "one tone");
        std::mt19937_64 generator(9);
        std::normal_distribution<double> noise(0.0, kSigma);
        std::vector<std::int32_t> codes(kLong);
        const double omega = 2.0 * std::numbers::pi * 77777.7 / kLong;
        for (std::size_t i = 0; i < kLong; ++i) {
            const double t = static_cast<double>(i);
            // The third harmonic has an amplitude of one code, half the noise σ; only the length
            // of the record makes it measurable.
            double x = kAmplitude * std::sin(omega * t) + kAmplitude * 1e-4 * std::sin(3.0 * omega * t) +
                       noise(generator);
            // At 0.7 radians per sample the burst lies near 0.111 of the rate, clear of the tone
            // at 0.052 and its third harmonic at 0.156.
            if (burst && i < kBurst) x += 2.0 * kAmplitude * std::sin(0.7 * t);
            codes[i] = static_cast<std::int32_t>(std::lround(x));
        }
        SineOptions options;
        options.bits = 20;
        const SineResult result = AnalyseSine(codes, SampleTimes{{}, 1e-6}, options);
        // Frequency times the 1.5 s of the record gives cycles, so the limit is a ten-thousandth
        // of a cycle.
        EXPECT_NEAR(result.frequencyHz * kLong * 1e-6, 77777.7, 1e-4);
        double noisePower = kSigma * kSigma + 1.0 / 12.0;
        if (burst) {
            // The burst as the window lets it through.
            std::vector<double> window(kLong, 1.0);
            // Applied to ones, the window leaves its own weights.
            SpectrumWindow::BlackmanHarris7().Apply(window.data(), kLong);
            double inBurst = 0.0;
            double whole = 0.0;
            for (std::size_t i = 0; i < kLong; ++i) {
                whole += window[i] * window[i];
                if (i < kBurst) inBurst += window[i] * window[i];
            }
            // A burst of amplitude 2A has mean square 2A². It is scaled by its share of the
            // window's energy, which at the tapered start is far less than its 4.4% of the
            // samples.
            noisePower += 2.0 * kAmplitude * kAmplitude * inBurst / whole;
        }
        ASSERT_TRUE(result.snrDb && result.thdDb);
        EXPECT_NEAR(*result.snrDb, 10.0 * std::log10(kAmplitude * kAmplitude / 2.0 / noisePower), 0.1);
        if (!burst) {
            EXPECT_NEAR(*result.thdDb, -80.0, 0.1);
        }
    }
}

// Stamps in nanoseconds are read as the seconds from the first they stand
// for: the same figures, the same refusal of a gap.
TEST(SineAnalysis, TheHostsStampsGiveWhatTheirSecondsGive) {
    // The codes are taken at even times although the stamps jitter. That does no harm, as the test
    // compares two readings of the same times and not their quality.
    const auto codes = SimulatedCodes(kTone + "noise=312.5", kSamples, kRateHz);
    std::mt19937_64 generator(7);
    std::normal_distribution<double> jitter(0.0, 20.0);
    for (const std::size_t gapAt : {std::size_t{0}, std::size_t{4321}}) {
        std::vector<std::int64_t> stamps(kSamples);
        std::vector<double> seconds(kSamples);
        for (std::size_t i = 0; i < kSamples; ++i) {
            // From sample 4321 on, the second pass shifts the stamps by 1000 ns, one whole period,
            // as a missed sample would.
            stamps[i] = 5000000000 + static_cast<std::int64_t>(i) * 1000 + std::llround(jitter(generator)) +
                        (gapAt > 0 && i >= gapAt ? 1000 : 0);
            // Subtracting while still in integers keeps the difference exact before it becomes a
            // double.
            seconds[i] = static_cast<double>(stamps[i] - stamps.front()) * 1e-9;
        }
        // Folds both endings into one comparable vector: six figures on success, or the length of
        // the message on refusal.
        const auto outcome = [&](const SampleTimes& times) {
            try {
                const SineResult r = AnalyseSine(codes, times, SineOptions{});
                return std::vector<double>{r.frequencyHz,     r.amplitudeCodes,        r.snrDb.value(),
                                           r.sinadDb.value(), r.jitterLimitDb.value(), r.fitSinadDb.value()};
            } catch (const std::invalid_argument& refusal) {
                return std::vector<double>{static_cast<double>(std::string(refusal.what()).size())};
            }
        };
        const std::vector<double> fromStamps = outcome(SampleTimes{{}, 0.0, stamps});
        // Compared without tolerance: both forms must lead to identical doubles, or to refusals of
        // equal length.
        EXPECT_EQ(fromStamps, outcome(SampleTimes{seconds, 0.0}));
        // Guards against both forms agreeing on the wrong ending, such as a gap accepted twice.
        EXPECT_EQ(fromStamps.size(), gapAt > 0 ? 1U : 6U);
    }
}

}  // namespace

}  // namespace tz4870
