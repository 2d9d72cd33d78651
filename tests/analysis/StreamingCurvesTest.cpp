/*
 * Checks that curves computed block by block equal those computed from the same codes held whole,
 * down to the last bit. Seeded synthetic codes are cut into blocks and fed to the streaming Allan
 * deviation and Welch spectrum, and then to the whole noise analysis through a record that is read
 * like a file. The Allan reference is worked out here independently; the other references come
 * from the in-memory paths of the code under test. A last test makes the temporary copy fail in
 * two ways and compares the messages.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <bit>
#include <csignal>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "analysis/HeldCodeHistory.h"
#include "analysis/NoiseDescriptor.h"
#include "analysis/SpilledCodeHistory.h"
#include "analysis/StreamingAllan.h"
#include "analysis/StreamingWelch.h"
#include "rules/RuleFailure.h"
#include "tests/analysis/TestSignals.h"
#include "tests/datafiles/TempFolder.h"

namespace tz4870 {

namespace {

// The Allan deviation of a run held whole, as it was computed before it
// streamed: two window sums sliding in int64 about the first code, their
// differences squared in long double in the order of the starts.
std::vector<AllanPoint> HeldAllan(const std::vector<std::int32_t>& y, double rate) {
    std::vector<AllanPoint> points;
    const std::size_t n = y.size();
    if (n < 4) return points;
    // Taking the first code off every code keeps the sums small and changes no result, since both
    // windows hold m codes and the origin cancels in their difference.
    const std::int64_t origin = y[0];
    auto at = [&](std::size_t i) { return static_cast<std::int64_t>(y[i]) - origin; };
    // Window lengths double up to a quarter of the run: 1000 codes give m = 1, 2, 4 up to 128,
    // eight points. As 2m is at most n / 2, terms below cannot fall to zero.
    for (std::size_t m = 1; m <= n / 4; m *= 2) {
        std::int64_t first = 0;
        std::int64_t second = 0;
        for (std::size_t i = 0; i < m; ++i) {
            first += at(i);
            second += at(i + m);
        }
        const std::size_t terms = n - 2 * m + 1;
        long double squares = 0;
        for (std::size_t j = 0;; ++j) {
            // The difference is exact in int64 but its square need not fit, so it is converted
            // before it is multiplied.
            const auto difference = static_cast<long double>(second - first);
            squares += difference * difference;
            // Leaving before the slide keeps the last step inside the run. With n = 5 and m = 1
            // there are 4 terms; sliding once more at j = 3 would read code 5, one past the end.
            if (j + 1 == terms) break;
            first += at(j + m) - at(j);
            second += at(j + 2 * m) - at(j + m);
        }
        const long double md = static_cast<long double>(m);
        // The windows are sums and not means, so the m * m that averaging would have divided out
        // is divided out here, once per octave.
        const long double variance = squares / (2.0L * md * md * static_cast<long double>(terms));
        points.push_back({static_cast<double>(m) / rate, static_cast<double>(std::sqrt(variance)),
                          static_cast<std::int64_t>(terms)});
    }
    return points;
}

// Noise on a drift, with a step of most of the 32-bit range half-way, so
// that the running sums wrap and the differences are large.
std::vector<std::int32_t> DriftingCodes(std::size_t n, std::uint64_t seed) {
    std::vector<std::int32_t> codes = WhiteNoiseCodes(n, 30.0, 1000.0, seed);
    for (std::size_t i = 0; i < n; ++i) {
        codes[i] += static_cast<std::int32_t>(i / 7);
        // The 2'000'000 left below the maximum has to hold the offset of 1000, the noise and the
        // ramp of i / 7, because a signed overflow is undefined. That bounds the run to a little
        // under 14 million codes.
        if (i >= n / 2) codes[i] += std::numeric_limits<std::int32_t>::max() - 2'000'000;
    }
    return codes;
}

// Compares representations, so 0.0 and -0.0 differ and a NaN equals a NaN of the same bits, unlike
// with ==.
bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The size assertion leaves only this helper, before a shorter streamed curve could be indexed
// past its end; the calling test goes on.
void ExpectSameAllan(const std::vector<AllanPoint>& streamed, const std::vector<AllanPoint>& held,
                     const std::string& label) {
    ASSERT_EQ(streamed.size(), held.size()) << label;
    for (std::size_t i = 0; i < held.size(); ++i) {
        EXPECT_TRUE(SameBits(streamed[i].deviation, held[i].deviation))
            << label << " octave " << i << ": " << streamed[i].deviation << " against " << held[i].deviation;
        EXPECT_TRUE(SameBits(streamed[i].tauSeconds, held[i].tauSeconds)) << label << " octave " << i;
        EXPECT_EQ(streamed[i].terms, held[i].terms) << label << " octave " << i;
    }
}

void ExpectSameSpectrum(const std::vector<SpectrumPoint>& streamed, const std::vector<SpectrumPoint>& held,
                        const std::string& label) {
    ASSERT_EQ(streamed.size(), held.size()) << label;
    for (std::size_t k = 0; k < held.size(); ++k) {
        EXPECT_TRUE(SameBits(streamed[k].value, held[k].value)) << label << " bin " << k;
        EXPECT_TRUE(SameBits(streamed[k].frequencyHz, held[k].frequencyHz)) << label << " bin " << k;
    }
}

// Hands `codes` to `add` in blocks of `block` codes (the last one shorter).
template <typename Add>
void Feed(const Add& add, const std::vector<std::int32_t>& codes, std::size_t block) {
    // The count is cut to what remains because subspan must not reach past the end. An empty run
    // makes no call at all.
    for (std::size_t at = 0; at < codes.size(); at += block)
        add(std::span<const std::int32_t>(codes).subspan(at, std::min(block, codes.size() - at)));
}

TEST(StreamingAllan, EqualsTheHeldRunToTheLastBitWhateverTheBlocksAndTheHistory) {
    // Three codes are too few for a point and four give exactly one. Block sizes that do not
    // divide the run make window edges fall inside blocks.
    const struct {
        std::size_t codes;
        std::size_t fedBlock;    // as the reader hands them on
        std::size_t allanBlock;  // as the Allan deviation takes them
        std::size_t heldCodes;   // 0: the run in memory is its own history
    } cases[] = {
        {3, 1, 16384, 0},
        {4, 1, 16384, 0},
        {5, 2, 3, 0},
        {1000, 1000, 16384, 0},
        {1000, 7, 16, 16},
        {1000, 33, 5, 1},
        {4097, 100, 64, 256},
        {70001, 4096, 16384, 0},
        {70001, 5000, 1024, 1024},
        {70001, 4096, 16384, 16384},
        {150000, 65536, 16384, 1 << 17},
    };
    for (const auto& c : cases) {
        const std::string label = std::to_string(c.codes) + " codes in blocks of " +
                                  std::to_string(c.fedBlock) + "/" + std::to_string(c.allanBlock) + ", " +
                                  std::to_string(c.heldCodes) + " held";
        const std::vector<std::int32_t> codes = DriftingCodes(c.codes, c.codes);
        TempFolder folder;
        HeldCodeHistory held(codes);
        SpilledCodeHistory spilled(c.heldCodes, folder.path);
        // The cast gives both branches the common base type; without it the two history classes
        // would have no type in common.
        CodeHistory& history = c.heldCodes == 0 ? static_cast<CodeHistory&>(held) : spilled;
        StreamingAllan allan(125.0, history, c.allanBlock);
        Feed([&](auto block) { allan.Add(block); }, codes, c.fedBlock);
        EXPECT_EQ(allan.Count(), static_cast<std::int64_t>(c.codes)) << label;
        ExpectSameAllan(allan.Points(), HeldAllan(codes, 125.0), label);
        if (c.heldCodes != 0) {
            // Every row with a limit is longer than that limit, for example 150000 codes against
            // 131072 held, so each of them has to spill.
            EXPECT_EQ(spilled.Spilled(), c.codes > c.heldCodes) << label;
        }
        // Nothing is left behind in the folder: the copy has no name.
        EXPECT_TRUE(std::filesystem::is_empty(folder.path)) << label;
    }
}

TEST(StreamingWelch, EqualsTheHeldRunToTheLastBitOnEitherSideOfTheSettledLength) {
    for (const std::size_t n :
         {std::size_t{3}, std::size_t{100}, kWelchSettledLength - 1, kWelchSettledLength,
          kWelchSettledLength + 1, std::size_t{45000}, std::size_t{100003}}) {
        const std::vector<std::int32_t> codes = DriftingCodes(n, n + 1);
        const auto held = WelchAsd(std::span<const std::int32_t>(codes), 2000.0);
        // The longest run arrives as 70000 and then 30003 codes, while 45000 codes fit in a single
        // block.
        for (const std::size_t block : {std::size_t{1}, std::size_t{4095}, std::size_t{70000}}) {
            StreamingWelch welch(2000.0);
            // Inside the lambda, block is the span handed on and hides the loop's block size,
            // which Feed receives as its last argument.
            Feed([&](auto block) { welch.Add(block); }, codes, block);
            ExpectSameSpectrum(welch.Asd(), held,
                               std::to_string(n) + " codes in blocks of " + std::to_string(block));
        }
    }
    StreamingWelch noRate(0.0);
    noRate.Add(WhiteNoiseCodes(50000, 3.0, 0.0));
    EXPECT_TRUE(noRate.Asd().empty());
}

// The analysis of a file, which streams through a temporary copy once the
// run is longer than the codes held, gives what the same codes in memory
// give, figure by figure and point by point.
TEST(StreamingCurves, AFileRecordAnalysesAsTheSameCodesInMemory) {
    const std::size_t n = 4 * SpilledCodeHistory::kDefaultHeldCodes + 12345;
    const std::vector<std::int32_t> codes = DriftingCodes(n, 77);
    AnalysisRecord inMemory;
    inMemory.codes = codes;
    AnalysisRecord fromFile;
    // The whole length is announced before the first block. Each call replays the codes from the
    // start, and they are captured by reference, so they must outlive both runs.
    fromFile.read = [&](const std::function<void(std::int64_t)>& announce,
                        const AnalysisRecord::Blocks& visit) {
        announce(static_cast<std::int64_t>(n));
        Feed(visit, codes, 4093);
    };
    AnalysisArguments arguments = NoiseDescriptor().Arguments();
    // This period appears below as 0.5e-3 seconds a code, which matches the rate of 2000.0 given
    // to the direct computation at the end.
    ASSERT_FALSE(arguments.SetText("period", "0.5"));
    const AnalysisResult held = NoiseDescriptor().run(inMemory, arguments);
    const AnalysisResult streamed = NoiseDescriptor().run(fromFile, arguments);

    ASSERT_EQ(streamed.figures.size(), held.figures.size());
    for (std::size_t i = 0; i < held.figures.size(); ++i) {
        EXPECT_EQ(streamed.figures[i].name, held.figures[i].name);
        EXPECT_EQ(streamed.figures[i].value, held.figures[i].value) << held.figures[i].name;
    }
    ASSERT_EQ(streamed.curves.size(), 3u);
    ASSERT_EQ(held.curves.size(), 3u);
    for (std::size_t c = 0; c < held.curves.size(); ++c) {
        ASSERT_EQ(streamed.curves[c].values.size(), held.curves[c].values.size()) << held.curves[c].name;
        for (std::size_t i = 0; i < held.curves[c].values.size(); ++i)
            EXPECT_TRUE(SameBits(streamed.curves[c].values[i], held.curves[c].values[i]))
                << held.curves[c].name << " value " << i;
    }
    // Every octave up to a quarter of the run, over every code.
    const AnalysisCurve* adev = held.Curve("adev");
    ASSERT_NE(adev, nullptr);
    // The values lie in pairs with tau first. The bit width counts the powers of two up to n / 4:
    // for 250 it is 8, and the bit floor, 128, is the longest window.
    EXPECT_EQ(adev->values.size() / 2, static_cast<std::size_t>(std::bit_width(n / 4)));
    EXPECT_EQ(adev->values[adev->values.size() - 2], static_cast<double>(std::bit_floor(n / 4)) * 0.5e-3);
    ExpectSameAllan(OverlappingAllanDeviation(std::span<const std::int32_t>(codes), 2000.0),
                    HeldAllan(codes, 2000.0), "in memory");
}

// What keeps the copy from being made or written is said, with the folder.
TEST(SpilledCodeHistory, SaysWhyItsCopyCannotBeMadeOrWritten) {
    TempFolder folder;
    const std::vector<std::int32_t> codes(4000, 5);
    const auto failure = [&](const std::filesystem::path& directory) {
        SpilledCodeHistory history(1000, directory);
        history.Keep(std::span<const std::int32_t>(codes).first(1000));  // still held
        try {
            // Only this call goes beyond the 1000 codes held, so the copy is first needed inside
            // the try.
            history.Keep(codes);
        } catch (const RuleFailure& error) {
            EXPECT_EQ(error.Kind(), FailureKind::File);
            return std::string(error.what());
        }
        // Returned in place of a message, so that the searches below fail and print it.
        return std::string("no failure");
    };

    const std::string missing = failure(folder / "gone");
    EXPECT_NE(missing.find("'" + (folder / "gone").string() + "': No such file or directory"),
              std::string::npos)
        << missing;

    // By default this signal ends the process; ignored, it lets the write fail with an error that
    // can be reported.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    ::getrlimit(RLIMIT_FSIZE, &previous);
    // Only the soft limit is lowered. The hard limit stays, so the old value can be set again
    // without privileges.
    rlimit tight = previous;
    // At 4 bytes a code this is room for 1500 codes, while all 5000 would take 20000 bytes.
    tight.rlim_cur = 6000;  // the first 1000 codes and part of the next block
    ::setrlimit(RLIMIT_FSIZE, &tight);
    const std::string tooLarge = failure(folder.path);
    ::setrlimit(RLIMIT_FSIZE, &previous);
    // The handler comes back after the limit, so no write meets the tight limit with the default
    // action in force.
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_NE(tooLarge.find("cannot write the temporary copy of the record (4 bytes a code) in '" +
                            folder.path.string() + "': File too large"),
              std::string::npos)
        << tooLarge;
    EXPECT_TRUE(std::filesystem::is_empty(folder.path));
}

}  // namespace

}  // namespace tz4870
