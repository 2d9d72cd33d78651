#include <gtest/gtest.h>

#include <string>

#include "tests/tools/ChildProcess.h"

namespace tz4870 {

namespace {

// Only a guard against hangs.
constexpr std::chrono::milliseconds kLimit{15000};

struct VersionCase {
    const char* path;
    const char* name;
};

class ProgramVersion : public ::testing::TestWithParam<VersionCase> {};

TEST_P(ProgramVersion, PrintsItsNameAndTheProjectVersion) {
    // A platform that does not exist: a program that set up its window
    // before answering would abort instead.
    ChildProcess program({GetParam().path, "--version"}, {"QT_QPA_PLATFORM=absent"});
    EXPECT_EQ(program.Wait(kLimit), 0);
    EXPECT_EQ(program.out, std::string(GetParam().name) + " " + TZ4870_VERSION + "\n");
    EXPECT_EQ(program.err, "");
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramVersion,
                         ::testing::Values(VersionCase{TZ4870_APP, "tz4870"},
                                           VersionCase{TZ4870_CLI, "tz4870-cli"},
                                           VersionCase{TZ4870_HX814_SIM, "hx814-sim"}));

}  // namespace

}  // namespace tz4870
