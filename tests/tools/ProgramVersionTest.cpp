#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// The window reads its command line before it needs a display: help is
// printed and a mistake refused, with no window opened.
TEST(WindowCommandLine, HelpNeedsNoDisplayAndUnknownOptionsAreRefused) {
    const struct {
        std::vector<std::string> arguments;
        int status;
        const char* out;
        const char* err;
    } cases[] = {
        {{"--help"}, 0, "Usage: tz4870 [OPTION]... [FILE.adc]\n", ""},
        {{"-h"}, 0, "Usage: tz4870 [OPTION]... [FILE.adc]\n", ""},
        {{"--bogus"}, 2, "", "tz4870: unknown option '--bogus'\n"},
        {{"a.adc", "b.adc"}, 2, "", "tz4870: only one data file can be opened, not 'b.adc' as well\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        std::vector<std::string> argv{TZ4870_APP};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        ChildProcess program(argv, {"QT_QPA_PLATFORM=absent"});
        EXPECT_EQ(program.Wait(kLimit), c.status);
        EXPECT_EQ(program.out.substr(0, std::string(c.out).size()), c.out);
        EXPECT_EQ(program.err.substr(0, std::string(c.err).size()), c.err);
    }
}

// The window's settings from the environment are checked as its options
// are: a value it cannot use is refused before any window, never dropped in
// silence.
TEST(WindowEnvironment, ValuesItCannotUseAreRefusedAsOptionsAre) {
    const struct {
        const char* setting;
        const char* err;
    } cases[] = {
        {"TZ4870_HOST_ID=abc",
         "tz4870: TZ4870_HOST_ID: 'abc' is not a 32-bit number (decimal, or hexadecimal after 0x)\n"},
        {"TZ4870_HOST_ID=0x100000000",
         "tz4870: TZ4870_HOST_ID: '0x100000000' is not a 32-bit number (decimal, or hexadecimal after 0x)\n"},
        {"TZ4870_HOST_ID=-1", "tz4870: TZ4870_HOST_ID: '-1' is not a 32-bit number (decimal, or hexadecimal after 0x)\n"},
        {"TZ4870_SUPPORT_ADDRESS=help\x1b[2J@example.org",
         "tz4870: TZ4870_SUPPORT_ADDRESS: 'help\\x1b[2J@example.org' holds a control character\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        ChildProcess program({TZ4870_APP}, {"QT_QPA_PLATFORM=absent", c.setting});
        EXPECT_EQ(program.Wait(kLimit), 2);
        EXPECT_EQ(program.err, c.err);
    }
}

}  // namespace

}  // namespace tz4870
