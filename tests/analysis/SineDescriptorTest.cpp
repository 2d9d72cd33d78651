#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "analysis/AnalysisRegistry.h"
#include "analysis/SineAnalysis.h"
#include "rules/RuleFailure.h"

namespace tz4870 {

namespace {

constexpr std::size_t kTooMany = kMostSineCodes + 1;
const std::string kRemedy =
    ": analyse a part of it (one file of a rotated set, or in Python a slice of the codes) or a shorter "
    "record";

// The refusal `record` gets from the sine, or "" when it gets figures.
std::string Refusal(const AnalysisRecord& record) {
    try {
        RunAnalysis(*FindAnalysis("sine"), record, FindAnalysis("sine")->Arguments());
    } catch (const RuleFailure& failure) {
        EXPECT_EQ(failure.Kind(), FailureKind::Analysis);
        return failure.what();
    }
    return "";
}

// Pages mapped but never touched: a record longer than a sine takes, which
// the refusal must not read.
class UntouchedCodes {
  public:
    explicit UntouchedCodes(std::size_t count)
        : bytes(count * sizeof(std::int32_t)),
          pages(mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0)) {}
    ~UntouchedCodes() {
        if (pages != MAP_FAILED) munmap(pages, bytes);
    }
    UntouchedCodes(const UntouchedCodes&) = delete;
    UntouchedCodes& operator=(const UntouchedCodes&) = delete;

    bool Mapped() const { return pages != MAP_FAILED; }
    std::span<const std::int32_t> Codes() const {
        return {static_cast<const std::int32_t*>(pages), bytes / sizeof(std::int32_t)};
    }

  private:
    std::size_t bytes;
    void* pages;
};

TEST(SineDescriptor, ARecordInMemoryLongerThanASineTakesIsRefusedUnread) {
    const UntouchedCodes untouched(kTooMany);
    ASSERT_TRUE(untouched.Mapped());
    AnalysisRecord record;
    record.codes = untouched.Codes();
    EXPECT_EQ(Refusal(record),
              "the record holds 134217729 codes, more than the 134217728 a sine analysis takes" + kRemedy);
}

// A file is refused once its reading passes the most, not at its end, and
// says how long it is when it announced that.
TEST(SineDescriptor, AFileLongerThanASineTakesIsRefusedAsItPassesTheMost) {
    const std::vector<std::int32_t> block(std::size_t{1} << 20, 7);
    const std::size_t blocksToTheMost = kMostSineCodes / block.size();
    struct Case {
        std::int64_t announced;  // 0: not announced
        std::string held;
    };
    for (const Case& c : {Case{200000000, "the record holds 200000000 codes, more than the 134217728"},
                          Case{0, "the record holds more than 134217728 codes, the most"}}) {
        std::size_t handed = 0;
        AnalysisRecord record;
        record.read = [&](const std::function<void(std::int64_t)>& announce,
                          const AnalysisRecord::Blocks& visit) {
            if (c.announced > 0) announce(c.announced);
            for (std::size_t i = 0; i < 2 * blocksToTheMost; ++i) {
                ++handed;
                visit(block);
            }
        };
        const std::string refusal = Refusal(record);
        EXPECT_EQ(refusal.rfind(c.held, 0), 0U) << refusal;
        EXPECT_EQ(refusal.substr(refusal.find(':')), kRemedy);
        EXPECT_EQ(handed, blocksToTheMost + 1);
    }
}

}  // namespace

}  // namespace tz4870

namespace tz4870 {

namespace {

std::vector<std::string> Warnings(const AnalysisResult& result) {
    const AnalysisFigure* warnings = result.Figure("warnings");
    return warnings ? warnings->texts : std::vector<std::string>();
}

// A long record of a length whose transform does not split is analysed
// without its last few codes, as the same record cut to the length that
// does, and says so; a shorter one is analysed whole, whatever its length.
TEST(SineDescriptor, ALongRecordOfAnAwkwardLengthLeavesOutItsLastFewCodesAndSaysSo) {
    constexpr std::size_t kPrime = 8388617;  // the first prime above 2^23
    std::vector<std::int32_t> codes(kPrime);
    std::uint32_t dither = 1;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        dither = dither * 1664525u + 1013904223u;
        codes[i] = static_cast<std::int32_t>(
            std::lround(20000.0 * std::sin(2.0 * std::numbers::pi * 0.0123457 * static_cast<double>(i)) +
                        static_cast<double>(dither >> 24) / 64.0));
    }
    AnalysisArguments arguments = FindAnalysis("sine")->Arguments();
    ASSERT_FALSE(arguments.SetText("period", "0.001"));
    const auto run = [&](std::size_t n) {
        AnalysisRecord record;
        record.codes = std::span(codes).first(n);
        record.bits = 16;
        return RunAnalysis(*FindAnalysis("sine"), record, arguments);
    };
    const AnalysisResult awkward = run(kPrime);
    const AnalysisResult cut = run(std::size_t{1} << 23);
    const std::vector<std::string> warned = Warnings(awkward);
    ASSERT_FALSE(warned.empty());
    EXPECT_EQ(warned.back(),
              "the last 9 of the 8388617 codes are left out: a transform of that length does not split into "
              "short ones, and would take many times the record's size and time");
    EXPECT_EQ(std::vector<std::string>(warned.begin(), warned.end() - 1), Warnings(cut));
    for (const AnalysisFigure& figure : cut.figures) {
        if (figure.name == "warnings") continue;
        ASSERT_NE(awkward.Figure(figure.name), nullptr) << figure.name;
        EXPECT_EQ(awkward.Figure(figure.name)->value, figure.value) << figure.name;
    }
    for (const AnalysisResult& whole : {cut, run(65537)}) {  // a split length; a prime below 2^23
        for (const std::string& warning : Warnings(whole))
            EXPECT_EQ(warning.find("left out"), std::string::npos);
    }
}

}  // namespace

}  // namespace tz4870
