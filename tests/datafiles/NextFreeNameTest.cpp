/*
 * Checks which name NextFreeName settles on when the wanted one is taken. The table cases pass it
 * a fake existence check backed by a set of names, so paths such as /data need not exist. The last
 * test leaves that check out and lets the function look at a real folder.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <set>

#include "datafiles/NextFreeName.h"
#include "tests/datafiles/TempFolder.h"

namespace tz4870 {

namespace {

struct NameCase {
    std::string name;
    std::string path;
    // Matched as exact text against the candidates, so entries must be spelled as the function
    // builds them.
    std::set<std::string> taken;
    std::string expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.name;
}

class NextFreeNameCases : public testing::TestWithParam<NameCase> {};

TEST_P(NextFreeNameCases, CountsOnFromTheNumberAtTheEnd) {
    const auto& c = GetParam();
    std::vector<std::string> asked;
    const auto exists = [&](const std::filesystem::path& candidate) {
        asked.push_back(candidate.string());
        return c.taken.count(candidate.string()) > 0;
    };
    EXPECT_EQ(NextFreeName(c.path, exists).string(), c.expected);
    // Numbers run from 0 to 9999, so even a full search may ask about 10000 names at most.
    EXPECT_LE(asked.size(), 10000u);
}

// The upper end is included: from 9990 this gives ten names, 9990 to 9999.
std::set<std::string> AllFrom(int first, const std::string& prefix, const std::string& extension) {
    std::set<std::string> names;
    for (int i = first; i <= 9999; ++i) names.insert(prefix + std::to_string(i) + extension);
    return names;
}

// The number is parsed and written anew, so run007 becomes run7 even when nothing is taken. With
// 9999 taken there is no higher number and the taken name comes back, so a caller cannot rely on
// the result being free. The lambda makes each case name part of a test name, so names must be
// unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Paths, NextFreeNameCases,
    testing::Values(
        NameCase{"FreeNumberKept", "/data/module_data_1.adc", {}, "/data/module_data_1.adc"},
        NameCase{"TakenNumberCountsOn",
                 "/data/module_data_1.adc",
                 {"/data/module_data_1.adc"},
                 "/data/module_data_2.adc"},
        NameCase{"SkipsEveryTakenNumber", "log_1.adc", {"log_1.adc", "log_2.adc", "log_3.adc"}, "log_4.adc"},
        NameCase{"LeadingZerosDropped", "/d/run007.adc", {}, "/d/run7.adc"},
        NameCase{"NoDigitsStartsAtZero", "/d/data.adc", {}, "/d/data0.adc"},
        NameCase{"NoDigitsThenOne", "/d/data.adc", {"/d/data0.adc"}, "/d/data1.adc"},
        NameCase{"OnlyTheLastDigitRunCounts", "/d/2015data3.adc", {"/d/2015data3.adc"}, "/d/2015data4.adc"},
        NameCase{"AllDigitsUnchanged", "/d/12345.adc", {}, "/d/12345.adc"},
        NameCase{"OneCharacterUnchanged", "/d/a.adc", {}, "/d/a.adc"},
        NameCase{"AboveTheLastNumberUnchanged", "/d/x10000.adc", {}, "/d/x10000.adc"},
        NameCase{"DigitRunBeyond32BitsUnchanged", "/d/x99999999999.adc", {}, "/d/x99999999999.adc"},
        NameCase{"LastNumberTakenUnchanged", "/d/x9999.adc", {"/d/x9999.adc"}, "/d/x9999.adc"},
        NameCase{"AllTakenGivesTheLast", "/d/x9990.adc", AllFrom(9990, "/d/x", ".adc"), "/d/x9999.adc"},
        NameCase{"DotsInFoldersAreNotExtensions", "/v1.2/run5", {"/v1.2/run5"}, "/v1.2/run6"},
        NameCase{
            "OnlyTheLastDotStartsTheExtension", "/d/log.old_2.adc", {"/d/log.old_2.adc"}, "/d/log.old_3.adc"},
        NameCase{"HiddenFileHasNoExtension", "/home/u/.log3", {"/home/u/.log3"}, "/home/u/.log4"},
        NameCase{"NameWithoutFolder", "r1.adc", {"r1.adc"}, "r2.adc"},
        NameCase{"EmptyPathUnchanged", "", {}, ""}, NameCase{"FolderOnlyUnchanged", "/data/", {}, "/data/"}),
    [](const auto& info) { return info.param.name; });

// On the real file system anything at a candidate counts as taken: a file,
// a folder, or a link pointing nowhere.
TEST(NextFreeName, AnythingAtACandidateCountsAsExisting) {
    TempFolder folder;
    TempFolder::Write(folder / "log_1.adc", "x");
    std::filesystem::create_directory(folder / "log_2.adc");
    // A check that follows links would report this one as missing.
    std::filesystem::create_symlink(folder / "nowhere", folder / "log_3.adc");
    // 1 is a file, 2 a folder and 3 a dangling link, which leaves 4.
    EXPECT_EQ(NextFreeName(folder / "log_1.adc"), folder / "log_4.adc");
    // 4 is free too, but the search starts at the given number and does not look below it.
    EXPECT_EQ(NextFreeName(folder / "log_5.adc"), folder / "log_5.adc");
}

}  // namespace

}  // namespace tz4870
