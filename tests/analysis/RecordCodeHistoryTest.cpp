#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "analysis/AllanDeviation.h"
#include "analysis/NoiseDescriptor.h"
#include "analysis/RecordCodeHistory.h"
#include "analysis/StreamingAllan.h"
#include "tests/analysis/TestSignals.h"

namespace tz4870 {

namespace {

// Stricter than ==, which takes 0.0 and -0.0 for equal, and unlike == it accepts a NaN that
// matches bit for bit.
bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A record read by position, which refuses what its stream has not given
// yet, as a record still being written would not hold it.
struct ReadableRecord {
    // A reference, not a copy: the vector has to outlive the record.
    const std::vector<std::int32_t>& codes;
    // The number of codes streamed so far, and so the end of what may be read. The test raises it,
    // not the reads.
    std::int64_t given = 0;
    std::int64_t reads = 0;

    RecordCodeHistory::ReadAt ReadAt() {
        // The function keeps a pointer to this record, which must stay where it is while the
        // function is in use. A failed ASSERT returns from the function alone and leaves `out`
        // unfilled.
        return [this](std::int64_t first, std::span<std::int32_t> out) {
            ASSERT_LE(first + static_cast<std::int64_t>(out.size()), given) << "read ahead of the stream";
            std::copy_n(codes.begin() + first, out.size(), out.begin());
            ++reads;
        };
    }
};

TEST(RecordCodeHistory, AllanDeviationReadBackFromTheRecordEqualsTheHeldRun) {
    // Block lengths that do not divide the run leave a short last block: 1000 codes in sevens end
    // with one of 6.
    const struct {
        std::size_t codes;
        std::size_t fedBlock;
        std::size_t heldCodes;
    } cases[] = {
        {1000, 7, 16},             // every page the run's last, read again as it grows
        {300001, 4093, 1},         // pages from the record for nearly every read
        {300001, 65536, 1 << 17},  // the ring longer than a page
        // More cursors than pages are kept: pages are dropped and read again.
        {(std::size_t{1} << 21) + 3, 16384, 1},
    };
    for (const auto& c : cases) {
        const std::string label = std::to_string(c.codes) + " codes in blocks of " +
                                  std::to_string(c.fedBlock) + ", " + std::to_string(c.heldCodes) + " held";
        std::vector<std::int32_t> codes = WhiteNoiseCodes(c.codes, 30.0, 1000.0, c.codes);
        // Adds a ramp of one code every five samples, so that distant parts of the run differ
        // plainly: code 1000 gains 200 and code 300,000 gains 60,000. A page read from the wrong
        // place then does not pass for the right one.
        for (std::size_t i = 0; i < codes.size(); ++i) codes[i] += static_cast<std::int32_t>(i / 5);
        ReadableRecord record{codes};
        // Locals are destroyed in reverse order, so the record outlives the history that reads
        // from it.
        RecordCodeHistory history(record.ReadAt(), c.heldCodes);
        StreamingAllan allan(1000.0, history);
        for (std::size_t at = 0; at < codes.size(); at += c.fedBlock) {
            const auto block =
                std::span<const std::int32_t>(codes).subspan(at, std::min(c.fedBlock, codes.size() - at));
            // Raised before Add, because the history may ask for codes of this very block while it
            // is being added.
            record.given += static_cast<std::int64_t>(block.size());
            allan.Add(block);
        }
        const std::vector<AllanPoint> streamed = allan.Points();
        const std::vector<AllanPoint> held =
            OverlappingAllanDeviation(std::span<const std::int32_t>(codes), 1000.0);
        // An ASSERT, as the loop below indexes both lists by the size of one.
        ASSERT_EQ(streamed.size(), held.size()) << label;
        for (std::size_t i = 0; i < held.size(); ++i) {
            EXPECT_TRUE(SameBits(streamed[i].deviation, held[i].deviation)) << label << ", octave " << i;
            EXPECT_EQ(streamed[i].terms, held[i].terms) << label;
        }
        // Shows that the record was really read back; otherwise equal results would prove nothing
        // about the reads.
        EXPECT_GT(record.reads, 0) << label;
    }
}

// An HDF5 record is read again where it lies: no temporary copy is made,
// so a temporary folder that cannot take one does not matter.
TEST(RecordCodeHistory, ARecordReadByPositionNeedsNoTemporaryCopy) {
    // Four times what the history holds by default, so the older codes cannot all come from
    // memory.
    const std::size_t n = 4 * RecordCodeHistory::kDefaultHeldCodes + 777;
    const std::vector<std::int32_t> codes = WhiteNoiseCodes(n, 5.0, 0.0, 11);
    AnalysisRecord inMemory;
    inMemory.codes = codes;
    std::int64_t given = 0;
    AnalysisRecord fromRecord;
    // Delivers the record as a stream: the total first, then the blocks in order. `given` moves on
    // before each visit, so that readAt below accepts the codes of the current block.
    fromRecord.read = [&](const std::function<void(std::int64_t)>& announce,
                          const AnalysisRecord::Blocks& visit) {
        announce(static_cast<std::int64_t>(n));
        for (std::size_t at = 0; at < n; at += 65536) {
            const auto block =
                std::span<const std::int32_t>(codes).subspan(at, std::min<std::size_t>(65536, n - at));
            given += static_cast<std::int64_t>(block.size());
            visit(block);
        }
    };
    fromRecord.readAt = [&](std::int64_t first, std::span<std::int32_t> out) {
        ASSERT_LE(first + static_cast<std::int64_t>(out.size()), given);
        std::copy_n(codes.begin() + first, out.size(), out.begin());
    };
    AnalysisArguments arguments = NoiseDescriptor().Arguments();
    ASSERT_FALSE(arguments.SetText("period", "0.25"));
    const char* saved = std::getenv("TMPDIR");
    // Copied, because the text getenv points to may change or vanish once the variable is set
    // again.
    const std::string savedValue = saved ? saved : "";
    ::setenv("TMPDIR", "/nonexistent/tz4870-no-such-folder", 1);
    const AnalysisResult streamed = NoiseDescriptor().run(fromRecord, arguments);
    // Restored before the second run and the checks, so that a failed ASSERT there does not leave
    // the broken folder to later tests. A variable that was not set before is removed rather than
    // set to an empty text.
    if (saved) {
        ::setenv("TMPDIR", savedValue.c_str(), 1);
    } else {
        ::unsetenv("TMPDIR");
    }
    const AnalysisResult held = NoiseDescriptor().run(inMemory, arguments);
    ASSERT_EQ(streamed.curves.size(), held.curves.size());
    for (std::size_t c = 0; c < held.curves.size(); ++c) {
        // The lengths are compared first because the loop reads both curves by the length of the
        // held one.
        ASSERT_EQ(streamed.curves[c].values.size(), held.curves[c].values.size()) << held.curves[c].name;
        for (std::size_t i = 0; i < held.curves[c].values.size(); ++i)
            EXPECT_TRUE(SameBits(streamed.curves[c].values[i], held.curves[c].values[i]))
                << held.curves[c].name << " value " << i;
    }
}

}  // namespace

}  // namespace tz4870
