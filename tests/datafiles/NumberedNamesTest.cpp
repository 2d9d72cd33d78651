/*
 * Checks, from a table, which numbered file names are offered for several boards starting from one
 * path. The names already taken come from a set through a callback, so the disk is not touched.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "datafiles/NumberedNames.h"

namespace tz4870 {

namespace {

struct NumberedCase {
    std::string path;
    std::set<std::string> taken;
    std::size_t count;
    std::vector<std::string> expected;  // empty: no names
};

TEST(NumberedNames, GiveOneFreeNumberedNamePerBoard) {
    // Counting starts at the path's own number and skips taken names: with log_2 taken, log_1
    // leads to 1, 3 and 4. Leading zeros are dropped, so run007 gives run7. The highest number is
    // 9999.
    const std::vector<NumberedCase> cases = {
        {"/d/log_1.adc", {}, 3, {"/d/log_1.adc", "/d/log_2.adc", "/d/log_3.adc"}},
        {"/d/log_1.adc", {"/d/log_2.adc"}, 3, {"/d/log_1.adc", "/d/log_3.adc", "/d/log_4.adc"}},
        {"/d/data.adc", {"/d/data0.adc"}, 2, {"/d/data1.adc", "/d/data2.adc"}},
        {"/d/run007.adc", {}, 2, {"/d/run7.adc", "/d/run8.adc"}},
        {"/d/x9998.adc", {}, 2, {"/d/x9998.adc", "/d/x9999.adc"}},
        // Nothing to count, or the numbers run out: no names rather than
        // two boards in one file or one over an existing file.
        {"/d/x9999.adc", {}, 2, {}},
        {"/d/a.adc", {}, 2, {}},
        {"/d/1234.adc", {}, 2, {}},
        {"/d/x9999.adc", {"/d/x9999.adc"}, 1, {}},
    };
    for (const auto& c : cases) {
        const auto exists = [&](const std::filesystem::path& p) { return c.taken.count(p.string()) > 0; };
        const auto names = NumberedNames(c.path, c.count, exists);
        // The result must be an empty optional, not an empty list.
        if (c.expected.empty()) {
            EXPECT_FALSE(names) << c.path;
            continue;
        }
        // Leaves the whole test on failure, before the optional is read.
        ASSERT_TRUE(names) << c.path;
        std::vector<std::string> got;
        for (const auto& name : *names) got.push_back(name.string());
        EXPECT_EQ(got, c.expected) << c.path;
    }
}

}  // namespace

}  // namespace tz4870
