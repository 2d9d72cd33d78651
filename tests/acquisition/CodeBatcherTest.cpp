#include <gtest/gtest.h>

#include <ostream>

#include "acquisition/CodeBatcher.h"
#include "tests/acquisition/WorkerTestOwner.h"

namespace tz4870 {

namespace {

struct BatchCase {
    const char* name;
    int codes;
    // Host time of code i.
    std::int64_t (*stamp)(int i);
    std::vector<std::size_t> batches;
};

void PrintTo(const BatchCase& c, std::ostream* os) {
    *os << c.name;
}

class CodeBatcherTest : public ::testing::TestWithParam<BatchCase> {};

// A batch goes out at 4 KB of codes or once it spans 10 ms, the rest at
// the flush; nothing is lost or reordered on the way.
TEST_P(CodeBatcherTest, HandsOverBySizeOrSpanAndTheRestAtTheFlush) {
    const BatchCase& c = GetParam();
    RecordingOutlet outlet;
    CodeBatcher batcher(outlet);
    std::vector<std::int32_t> codes;
    for (int i = 0; i < c.codes; ++i) {
        batcher.Add(i * 3, c.stamp(i));
        codes.push_back(i * 3);
    }
    batcher.Flush();
    batcher.Flush();
    EXPECT_EQ(outlet.BatchSizes(), c.batches);
    EXPECT_EQ(outlet.Codes(), codes);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, CodeBatcherTest,
    ::testing::Values(
        // 100 ns apart: only the size ends a batch.
        BatchCase{"Fast", 2500, [](int i) { return std::int64_t{i} * 100; }, {1024, 1024, 452}},
        // 3 ms apart: the fourth code makes 9 ms, the fifth 12 ms.
        BatchCase{"Slow", 12, [](int i) { return std::int64_t{i} * 3'000'000; }, {5, 5, 2}},
        // No stamps: the size alone.
        BatchCase{"Unstamped", 1500, [](int) { return std::int64_t{-1}; }, {1024, 476}},
        BatchCase{"Nothing", 0, [](int) { return std::int64_t{0}; }, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace tz4870
