/*
 * Runs CommandLine::Parse over a table of argument lists and checks that an error text comes with
 * a refusal and with no other action.
 */
#include <gtest/gtest.h>

#include "app/CommandLine.h"

namespace tz4870 {

namespace {

TEST(CommandLineTest, OptionsAndTheDataFile) {
    using Action = CommandLine::Action;
    // A name may start with a dash after "--", and a lone "-" is a name too. A request for help
    // drops a data file given before it, but an unknown option before it still refuses the line.
    const struct {
        std::vector<std::string> arguments;
        Action action;
        const char* dataFile;
    } cases[] = {
        {{}, Action::Run, ""},
        {{"run_1.adc"}, Action::Run, "run_1.adc"},
        {{"--", "-odd.adc"}, Action::Run, "-odd.adc"},
        {{"-"}, Action::Run, "-"},
        {{"run_1.adc", "--help"}, Action::Help, ""},
        {{"--version"}, Action::Version, ""},
        {{"--bogus", "--help"}, Action::Refuse, ""},
        {{"-platform", "xcb"}, Action::Refuse, ""},
        {{""}, Action::Refuse, ""},
        {{"a.adc", "b.adc"}, Action::Refuse, ""},
    };
    for (const auto& c : cases) {
        const CommandLine line = CommandLine::Parse(c.arguments);
        EXPECT_EQ(line.action, c.action) << ::testing::PrintToString(c.arguments);
        EXPECT_EQ(line.dataFile, c.dataFile) << ::testing::PrintToString(c.arguments);
        EXPECT_EQ(line.error.empty(), c.action != Action::Refuse) << ::testing::PrintToString(c.arguments);
    }
}

}  // namespace

}  // namespace tz4870
