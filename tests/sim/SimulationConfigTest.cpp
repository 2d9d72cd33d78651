#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>

#include "sim/SimulationConfig.h"

namespace tz4870 {

namespace {

TEST(SimulationConfig, OneGivesTheDefaultBoard) {
    const SimulationConfig config = SimulationConfig::Parse(" 1 ");
    EXPECT_EQ(config.part, "TZ48010C-2");
    EXPECT_EQ(config.BoardName(), "HX7001A");
    EXPECT_DOUBLE_EQ(config.volts, 2.048);
    EXPECT_FALSE(config.faults.noController);
}

TEST(SimulationConfig, KeysSetTheirFields) {
    const SimulationConfig config = SimulationConfig::Parse(
        "part=TZ48076C-1; volts=-1.25;noise=12.5;drift=3;mains=40;convert=250;seed=77;"
        "fault=split, unplug:20,hello:2,openfail:1,nolf;");
    EXPECT_EQ(config.part, "TZ48076C-1");
    EXPECT_EQ(config.BoardName(), "HX7026B");
    EXPECT_DOUBLE_EQ(config.volts, -1.25);
    EXPECT_DOUBLE_EQ(config.noiseMicrovolts, 12.5);
    EXPECT_DOUBLE_EQ(config.driftMicrovoltsPerSecond, 3);
    EXPECT_DOUBLE_EQ(config.mainsMicrovolts, 40);
    EXPECT_DOUBLE_EQ(config.convertMicroseconds, 250);
    EXPECT_EQ(config.seed, 77u);
    EXPECT_TRUE(config.faults.splitReply);
    EXPECT_TRUE(config.faults.noLineFeed);
    EXPECT_FALSE(config.faults.shortReply);
    EXPECT_EQ(config.faults.unplugAfter, 20);
    EXPECT_EQ(config.faults.helloAttempt, 2);
    EXPECT_EQ(config.faults.openFailAfter, 1);
}

TEST(SimulationConfig, BoardOverridesTheCatalogue) {
    EXPECT_EQ(SimulationConfig::Parse("part=TZ48076C-1;board=HX7011A").BoardName(), "HX7011A");
    EXPECT_EQ(SimulationConfig::Parse("part=TZ48099C-1").BoardName(), "HX7001A");
}

struct BadCase {
    std::string text;
    std::string mentions;
};

class SimulationConfigRejects : public ::testing::TestWithParam<BadCase> {};

TEST_P(SimulationConfigRejects, WithAMessageNamingTheProblem) {
    try {
        SimulationConfig::Parse(GetParam().text);
        FAIL() << "accepted '" << GetParam().text << "'";
    } catch (const std::invalid_argument& error) {
        const std::string message = error.what();
        EXPECT_EQ(message.rfind("TZ4870_SIMULATE: ", 0), 0u) << message;
        EXPECT_NE(message.find(GetParam().mentions), std::string::npos) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, SimulationConfigRejects,
    ::testing::Values(BadCase{"", "empty"}, BadCase{"2", "'2'"}, BadCase{"yes", "'yes'"},
                      BadCase{"colour=red", "unknown key 'colour'"}, BadCase{"volts=abc", "volts=abc"},
                      BadCase{"volts=1.5V", "volts=1.5V"}, BadCase{"volts=nan", "volts=nan"},
                      BadCase{"volts=", "volts"}, BadCase{"noise=-1", "noise"}, BadCase{"seed=-3", "seed"},
                      BadCase{"seed=1e3", "seed"}, BadCase{"part=", "part"}, BadCase{"part=TZ,48", "comma"},
                      BadCase{"board=HX 7", "board"}, BadCase{"part=TZ48010C-2TZ48010C-2", "part"},
                      BadCase{"fault=melt", "unknown fault 'melt'"}, BadCase{"fault=unplug", "unplug"},
                      BadCase{"fault=unplug:x", "unplug"}, BadCase{"fault=split:3", "split"},
                      BadCase{"convert=-1", "convert"}, BadCase{"convert=2e6", "convert"},
                      BadCase{"convert=fast", "convert=fast"},

                      BadCase{"volts=0x10", "volts=0x10"}, BadCase{"noise=0X1p3", "noise=0X1p3"},
                      BadCase{"volts=infinity", "volts=infinity"}, BadCase{"mains=1,5", "mains=1,5"}));

TEST(SimulationConfig, GarbageFaults) {
    const SimulationConfig config = SimulationConfig::Parse("fault=babble,echo,everyother");
    EXPECT_TRUE(config.faults.babble);
    EXPECT_TRUE(config.faults.echo);
    EXPECT_TRUE(config.faults.everyOther);
    EXPECT_FALSE(SimulationConfig::Parse("1").faults.babble);
    EXPECT_THROW(SimulationConfig::Parse("fault=echo:2"), std::invalid_argument);
}

// The message for an unknown fault lists every fault there is.
TEST(SimulationConfig, UnknownFaultListsEveryKnownOne) {
    try {
        SimulationConfig::Parse("fault=melt");
        FAIL() << "accepted";
    } catch (const std::invalid_argument& error) {
        const std::string message = error.what();
        for (const char* fault : {"nodevice", "nocontroller", "banner", "noprefix", "short", "split", "garbled",
                                  "late", "nolf", "long", "nul", "babble", "echo", "everyother", "unplug:N",
                                  "hello:K", "openfail:N"}) {
            EXPECT_NE(message.find(std::string(" ") + fault), std::string::npos) << fault << ": " << message;
            const std::string name = std::string(fault).substr(0, std::string(fault).find(':'));
            EXPECT_NO_THROW(SimulationConfig::Parse("fault=" + name + (name != fault ? ":1" : ""))) << fault;
        }
    }
}

// Numbers are decimal, whatever they look like.
TEST(SimulationConfig, NumbersReadAsDecimal) {
    const std::pair<const char*, double> cases[] = {
        {"volts=010", 10.0}, {"volts=+1.5", 1.5}, {"volts=-2.5e-3", -0.0025}, {"volts=.5", 0.5}};
    for (const auto& [text, volts] : cases) {
        EXPECT_DOUBLE_EQ(SimulationConfig::Parse(text).volts, volts) << text;
    }
}

}  // namespace

}  // namespace tz4870
