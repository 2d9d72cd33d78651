#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/tools/ChildProcess.h"

namespace tz4870 {

// How tz4870-cli reads its command lines: the spellings of an option and its
// value, repeated options, and which mistake is told when there are several.
namespace {

// Only a guard against hangs.
constexpr std::chrono::milliseconds kLimit{15000};

struct SpellingCase {
    std::vector<std::string> args;
    int status;
    long lines;  // on stdout
    std::string err;
};

class CliSpelling : public ::testing::TestWithParam<SpellingCase> {};

TEST_P(CliSpelling, ReadsTheLineAsWritten) {
    std::vector<std::string> argv{TZ4870_CLI};
    argv.insert(argv.end(), GetParam().args.begin(), GetParam().args.end());
    ChildProcess cli(argv, {"TZ4870_SIMULATE=1"});
    EXPECT_EQ(cli.Wait(kLimit), GetParam().status) << cli.err;
    EXPECT_EQ(std::count(cli.out.begin(), cli.out.end(), '\n'), GetParam().lines) << cli.out;
    EXPECT_EQ(cli.err, GetParam().err);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliSpelling,
    ::testing::Values(
        SpellingCase{{"capture", "-n3"}, 0, 3, ""},
        SpellingCase{{"capture", "--read-ahead=4", "-n", "2"}, 0, 2, ""},
        // The last of a repeated option wins.
        SpellingCase{{"capture", "-n", "5", "-n", "1"}, 0, 1, ""},
        // An empty serial number is a mistake, not "any device".
        SpellingCase{{"identify", "--device="},
                     2,
                     0,
                     "tz4870-cli identify: --device needs a serial number, not an empty one (see "
                     "tz4870-cli list)\n"},
        SpellingCase{{"identify", "--device", "NOPE"},
                     3,
                     0,
                     "No device detected\nno device has the serial number 'NOPE' (see tz4870-cli "
                     "list)\n"},
        // --ref reads a number as every option does, and a
        // reference of 0 V is none.
        SpellingCase{{"log", "-o", "unused.adc", "--ref", "0x1p1"},
                     2,
                     0,
                     "tz4870-cli log: --ref needs volts above 0, at most 10.5, not '0x1p1' (see "
                     "--help)\n"},
        SpellingCase{{"log", "-o", "unused.adc", "--ref", " 2"},
                     2,
                     0,
                     "tz4870-cli log: --ref needs volts above 0, at most 10.5, not ' 2' (see "
                     "--help)\n"},
        SpellingCase{{"log", "-o", "unused.adc", "--ref", "0"},
                     2,
                     0,
                     "tz4870-cli log: --ref needs volts above 0, at most 10.5, not '0' (see "
                     "--help)\n"},
        // The first mistake is told, not the value missing at the end.
        SpellingCase{{"capture", "-n", "x", "-n"},
                     2,
                     0,
                     "tz4870-cli capture: -n needs a whole number of samples, not 'x'\n"},
        SpellingCase{{"log", "-o", "unused.adc", "--force=yes"},
                     2,
                     0,
                     "tz4870-cli log: --force takes no value (see --help)\n"}));

}  // namespace

}  // namespace tz4870
