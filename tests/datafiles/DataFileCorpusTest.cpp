/*
 * Replays stored fuzz inputs as ordinary tests: the bytes of each file in two corpus folders,
 * named by macros, go to the fault function of the fuzz target concerned, and an empty result
 * means that no rule was broken.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/datafiles/TempFolder.h"
#include "tests/datafiles/fuzz/DataFileReaderFuzz.h"
#include "tests/datafiles/fuzz/RecordReaderFuzz.h"

namespace tz4870 {

namespace {

TEST(DataFileReaderCorpus, EverySeedHoldsTheReaderRules) {
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TZ4870_FUZZ_CORPUS)) {
        const std::string bytes = TempFolder::Read(entry.path());
        EXPECT_EQ(DataFileReaderFault(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), "")
            << entry.path();
        ++seeds;
    }
    // An empty folder would let the loop pass without checking anything, so at least one seed must
    // have been read.
    EXPECT_GT(seeds, 0);
}

TEST(RecordReaderCorpus, EverySeedHoldsTheRecordReaderRules) {
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TZ4870_RECORD_FUZZ_CORPUS)) {
        const std::string bytes = TempFolder::Read(entry.path());
        EXPECT_EQ(RecordReaderFault(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), "")
            << entry.path();
        ++seeds;
    }
    EXPECT_GT(seeds, 0);
}

}  // namespace

}  // namespace tz4870
