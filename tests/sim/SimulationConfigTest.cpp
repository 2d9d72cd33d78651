/*
 * Checks how the simulator's configuration text becomes settings, and how bad text is refused.
 * Parse takes one configuration: either 1 for the defaults or key=value pairs separated by
 * semicolons. ParseList splits on a vertical bar and gives one configuration per controller. Bad
 * input must throw std::invalid_argument with a message that starts with TZ4870_SIMULATE and
 * points at the trouble, so the rejection tests compare message text as well as the exception
 * type.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "sim/SimulationConfig.h"

namespace tz4870 {

namespace {

TEST(SimulationConfig, OneGivesTheDefaultBoard) {
    // The spaces around the 1 are part of the test: they must be ignored.
    const SimulationConfig config = SimulationConfig::Parse(" 1 ");
    EXPECT_EQ(config.part, "TZ48010C-2");
    EXPECT_EQ(config.BoardName(), "HX7001A");
    EXPECT_DOUBLE_EQ(config.volts, 2.048);
    EXPECT_FALSE(config.faults.noController);
}

TEST(SimulationConfig, KeysSetTheirFields) {
    // Also covers the loose spots of the format: spaces after a semicolon or comma, and a
    // semicolon at the very end. A fault that takes a number has it after a colon, as in
    // unplug:20.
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
    // Not in the list above, so it must stay off.
    EXPECT_FALSE(config.faults.shortReply);
    EXPECT_EQ(config.faults.unplugAfter, 20);
    EXPECT_EQ(config.faults.helloAttempt, 2);
    EXPECT_EQ(config.faults.openFailAfter, 1);
}

TEST(SimulationConfig, BoardOverridesTheCatalogue) {
    EXPECT_EQ(SimulationConfig::Parse("part=TZ48076C-1;board=HX7011A").BoardName(), "HX7011A");
    // With no board given, this part gets the same board name as the default configuration.
    EXPECT_EQ(SimulationConfig::Parse("part=TZ48099C-1").BoardName(), "HX7001A");
}

// One input that must be refused, and a piece of text its message must contain.
struct BadCase {
    std::string text;
    std::string mentions;
};

class SimulationConfigRejects : public ::testing::TestWithParam<BadCase> {};

TEST_P(SimulationConfigRejects, WithAMessageNamingTheProblem) {
    try {
        // Only std::invalid_argument is caught below; an exception of another type fails the test.
        SimulationConfig::Parse(GetParam().text);
        FAIL() << "accepted '" << GetParam().text << "'";
    } catch (const std::invalid_argument& error) {
        const std::string message = error.what();
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix.
        EXPECT_EQ(message.rfind("TZ4870_SIMULATE: ", 0), 0u) << message;
        EXPECT_NE(message.find(GetParam().mentions), std::string::npos) << message;
    }
}

// Numbers must be used up to their last character, so 1.5V fails. Hexadecimal, nan and infinity
// are refused too, although the C library's own conversion would take them. For convert, 500001 is
// just past the upper limit of 500000, and 2e6 is well past it.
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
                      BadCase{"convert=500001", "from 0 to 500000"},
                      BadCase{"convert=fast", "convert=fast"},

                      BadCase{"volts=0x10", "volts=0x10"}, BadCase{"noise=0X1p3", "noise=0X1p3"},
                      BadCase{"volts=infinity", "volts=infinity"}, BadCase{"mains=1,5", "mains=1,5"}));

// Some keys depend on others: a sine needs freq, and harmonic needs a sine. The limits for carry
// and missing shown here are those of the default part, since no other is named: bits 1 to 11, and
// codes 1 to 4094, so 0 and 4095 fall just outside. The entry that does name a part is refused
// with a message about support.
INSTANTIATE_TEST_SUITE_P(
    SignalInputs, SimulationConfigRejects,
    ::testing::Values(
        BadCase{"signal=square;freq=1", "signal=square"}, BadCase{"signal=sine", "'freq'"},
        BadCase{"signal=sine;freq=0", "freq"}, BadCase{"signal=sine;freq=1;amp=-1", "amp"},
        BadCase{"harmonic=2:-60", "signal=sine"}, BadCase{"signal=sine;freq=1;harmonic=1:-60", "order"},
        BadCase{"signal=sine;freq=1;harmonic=3", "harmonic=3"}, BadCase{"jitter=-1", "jitter"},
        BadCase{"inl=wave:1", "bow:L"}, BadCase{"inl=bow", "inl=bow"}, BadCase{"inl=bow:x", "not a number"},
        BadCase{"carry=12:1", "1 to 11"}, BadCase{"carry=0:1", "1 to 11"}, BadCase{"carry=5:-2", "-1"},
        BadCase{"missing=0", "1 to 4094"}, BadCase{"missing=4095", "1 to 4094"},
        BadCase{"missing=12x", "missing"}, BadCase{"part=TZ4801XC-1;missing=5", "supported"},
        BadCase{"clock=fast", "clock=fast"}));

TEST(SimulationConfig, SignalAndConverterKeys) {
    // The limits follow the part: bit 15 and code -7 are accepted here, while the default part
    // stops at bit 11 and starts at code 1.
    const SimulationConfig config = SimulationConfig::Parse(
        "part=TZ48016C-6;signal=sine;freq=997.5;amp=2.4;offset=0.1;harmonic=2:-70, 3:-85.5;jitter=0.25;"
        "inl=s:1.5;carry=15:-0.5;missing=-7,100");
    EXPECT_EQ(config.signal.shape, SimulationSignal::Shape::Sine);
    EXPECT_DOUBLE_EQ(config.signal.hz, 997.5);
    EXPECT_DOUBLE_EQ(config.signal.amplitudeVolts, 2.4);
    // The offset can be unset, which is not the same as 0; the triangle configuration below leaves
    // it out and tests for that.
    EXPECT_EQ(config.signal.offsetVolts, 0.1);
    ASSERT_EQ(config.signal.harmonics.size(), 2u);
    EXPECT_EQ(config.signal.harmonics[1].order, 3);
    EXPECT_DOUBLE_EQ(config.signal.harmonics[1].dbc, -85.5);
    EXPECT_DOUBLE_EQ(config.signal.jitterMicroseconds, 0.25);
    EXPECT_EQ(config.transfer.inl, SimulationTransfer::Inl::S);
    EXPECT_DOUBLE_EQ(config.transfer.inlLsb, 1.5);
    EXPECT_EQ(config.transfer.carryBit, 15);
    EXPECT_DOUBLE_EQ(config.transfer.carryWidthLsb, -0.5);
    EXPECT_EQ(config.transfer.missingCodes, (std::vector<std::int32_t>{-7, 100}));
    // One departure from a perfect converter is enough to make this false, and three are set here.
    EXPECT_FALSE(config.transfer.Ideal());

    EXPECT_FALSE(config.virtualClock);
    EXPECT_TRUE(SimulationConfig::Parse("clock=virtual").virtualClock);

    const SimulationConfig plain = SimulationConfig::Parse("signal=triangle;freq=10;inl=bow:2");
    EXPECT_EQ(plain.signal.shape, SimulationSignal::Shape::Triangle);
    EXPECT_FALSE(plain.signal.offsetVolts);
    EXPECT_EQ(plain.transfer.inl, SimulationTransfer::Inl::Bow);
    EXPECT_TRUE(SimulationConfig::Parse("1").transfer.Ideal());
}

TEST(SimulationConfig, GarbageFaults) {
    const SimulationConfig config = SimulationConfig::Parse("fault=babble,echo,everyother");
    EXPECT_TRUE(config.faults.babble);
    EXPECT_TRUE(config.faults.echo);
    EXPECT_TRUE(config.faults.everyOther);
    EXPECT_FALSE(SimulationConfig::Parse("1").faults.babble);
    // A fault that takes no number must refuse one instead of ignoring it.
    EXPECT_THROW(SimulationConfig::Parse("fault=echo:2"), std::invalid_argument);
}

// The message for an unknown fault lists every fault there is.
TEST(SimulationConfig, UnknownFaultListsEveryKnownOne) {
    try {
        SimulationConfig::Parse("fault=melt");
        FAIL() << "accepted";
    } catch (const std::invalid_argument& error) {
        const std::string message = error.what();
        // The letter after a colon marks a fault that needs a number. A new fault has to be added
        // here by hand, or this test will not look for it.
        for (const char* fault : {"nodevice", "nocontroller", "banner", "noprefix", "short", "split", "garbled",
                                  "late", "nolf", "long", "nul", "babble", "echo", "everyother", "unplug:N",
                                  "hello:K", "openfail:N", "silent:N"}) {
            // The space in front ties the match to the start of a word, so a name is not found in
            // the tail of a longer one.
            EXPECT_NE(message.find(std::string(" ") + fault), std::string::npos) << fault << ": " << message;
            // Cuts at the colon: unplug:N gives unplug. Without a colon, find returns npos and the
            // whole name is kept.
            const std::string name = std::string(fault).substr(0, std::string(fault).find(':'));
            // Each listed fault must also be accepted. A name that was cut gets a number back, so
            // unplug:N is tried as fault=unplug:1 and split as fault=split.
            EXPECT_NO_THROW(SimulationConfig::Parse("fault=" + name + (name != fault ? ":1" : ""))) << fault;
        }
    }
}

// Numbers are decimal, whatever they look like.
TEST(SimulationConfig, NumbersReadAsDecimal) {
    // A leading zero does not mean octal: 010 is ten, not eight.
    const std::pair<const char*, double> cases[] = {
        {"volts=010", 10.0}, {"volts=+1.5", 1.5}, {"volts=-2.5e-3", -0.0025}, {"volts=.5", 0.5}};
    for (const auto& [text, volts] : cases) {
        EXPECT_DOUBLE_EQ(SimulationConfig::Parse(text).volts, volts) << text;
    }
}

TEST(SimulationConfigList, OneConfigurationPerControllerInOrder) {
    const auto configs =
        SimulationConfig::ParseList("part=TZ48016C-6;seed=1| 1 |part=TZ48010C-2;seed=2;clock=virtual");
    ASSERT_EQ(configs.size(), 3u);
    EXPECT_EQ(configs[0].part, "TZ48016C-6");
    EXPECT_EQ(configs[0].seed, 1u);
    EXPECT_EQ(configs[1].part, "TZ48010C-2");
    EXPECT_FALSE(configs[1].virtualClock);
    EXPECT_EQ(configs[2].seed, 2u);
    EXPECT_TRUE(configs[2].virtualClock);
    EXPECT_EQ(SimulationConfig::ParseList("part=TZ48018C-8").size(), 1u);
    // The index counts from 0 and the serial number from 1, padded to four digits: index 11 gives
    // 0012.
    EXPECT_EQ(SimulatedSerialNumber(0), "HXSIM0001");
    EXPECT_EQ(SimulatedSerialNumber(11), "HXSIM0012");
}

TEST(SimulationConfigList, AFaultNamesTheControllerItBelongsTo) {
    // The controller is named only when the text holds more than one entry; the last case has no
    // bar and keeps the plain message. An empty entry counts as a controller, so a bar at the end
    // is an error in controller 2.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"1|colour=red|1", "TZ4870_SIMULATE: controller 2 (HXSIM0002): unknown key 'colour'"},
        {"1||1", "TZ4870_SIMULATE: controller 2 (HXSIM0002): empty configuration"},
        {"1|", "TZ4870_SIMULATE: controller 2 (HXSIM0002): empty configuration"},
        {"noise=-1|1", "TZ4870_SIMULATE: controller 1 (HXSIM0001): 'noise' must not be negative"},
        {"colour=red", "TZ4870_SIMULATE: unknown key 'colour'"},
    };
    for (const auto& [text, start] : cases) {
        try {
            SimulationConfig::ParseList(text);
            // Unlike FAIL, this does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(std::string(error.what()).rfind(start, 0), 0u) << error.what();
        }
    }
}

}  // namespace

}  // namespace tz4870
