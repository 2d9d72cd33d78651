/*
 * Runs the fuzz check over each stored seed file as an ordinary test, so known inputs are tried
 * without a fuzzer.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/prefs/fuzz/PrefsReaderFuzz.h"

namespace tz4870 {

namespace fs = std::filesystem;

TEST(PrefsReaderFuzzCorpus, EverySeedPasses) {
    std::vector<fs::path> seeds;
    for (const auto& entry : fs::directory_iterator(TZ4870_FUZZ_CORPUS)) seeds.push_back(entry.path());
    // An empty folder would otherwise let the test pass without checking anything.
    ASSERT_FALSE(seeds.empty()) << "no seeds in " << TZ4870_FUZZ_CORPUS;
    for (const fs::path& seed : seeds) {
        std::ifstream in(seed, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                              std::istreambuf_iterator<char>()};
        // An empty string means no fault; otherwise the text describes it.
        EXPECT_EQ(PrefsReaderFault(bytes.data(), bytes.size()), "") << seed.filename();
    }
}

}  // namespace tz4870
