/*
 * Compares DataCapture reading several samples ahead with DataCapture reading one at a time, and
 * checks that the delivered codes, the error and the open state agree. ReadUntilError drives the
 * simulated bench, whose codes ExpectedCodes predicts, while ReadStream drives a ReplyStreamDriver
 * whose faulty reply can sit at a chosen sample. Both pass ReadSample the number of samples still
 * wanted, which falls by one per call. Two further tests cover dropping replies still in flight
 * and the limits on the depth itself.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "acquisition/DataCapture.h"
#include "acquisition/Exceptions.h"
#include "tests/acquisition/ReplyStreamDriver.h"
#include "tests/acquisition/WorkerTestOwner.h"

namespace tz4870 {

namespace {

// Reading ahead must never change what a run delivers: against every fault of
// the simulated controller, the codes and the error at any depth are those of
// one command at a time.
struct Outcome {
    std::vector<std::int32_t> codes;
    int errorLine = 0;
    std::string errorText;
    bool open = false;
    std::int64_t served = 0;
};

// The loop ends at the first ReadDataException, so codes holds just the samples delivered before
// it, and errorLine stays 0 when none is raised.
Outcome ReadUntilError(const SimulatedBench& bench, int readAhead, int count) {
    DataCapture capture(bench.driver);
    capture.Reset();
    capture.SetReadAhead(readAhead);
    Outcome outcome;
    try {
        // The argument counts this sample too: with count 40 it runs from 40 down to 1, which
        // keeps a deep read-ahead from asking for a 41st sample.
        for (int i = 0; i < count; ++i) outcome.codes.push_back(capture.ReadSample(count - i));
    } catch (const ReadDataException& error) {
        outcome.errorLine = error.LineNumber();
        outcome.errorText = error.what();
    }
    outcome.open = capture.IsOpen();
    outcome.served = bench.driver->Stats(bench.serial).samplesServed;
    return outcome;
}

constexpr int kSamples = 40;

struct FaultCase {
    std::string name;
    std::string simulate;
    std::size_t codesBeforeError;  // kSamples: no error
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class ReadAheadFault : public ::testing::TestWithParam<std::tuple<FaultCase, int>> {};

TEST_P(ReadAheadFault, DeliversWhatOneCommandAtATimeDelivers) {
    const auto& [c, readAhead] = GetParam();
    const SimulatedBench bench(SimulationConfig::Parse(c.simulate));
    const Outcome outcome = ReadUntilError(bench, readAhead, kSamples);

    EXPECT_EQ(outcome.codes, bench.ExpectedCodes(c.codesBeforeError));
    if (c.codesBeforeError == kSamples) {
        EXPECT_EQ(outcome.errorLine, 0) << outcome.errorText;
        EXPECT_TRUE(outcome.open);
        // Nothing is asked for past the samples wanted.
        EXPECT_EQ(outcome.served, kSamples);
    } else {
        EXPECT_EQ(outcome.errorLine, 259);
        EXPECT_EQ(outcome.errorText, "Error while reading data");
        EXPECT_FALSE(outcome.open);
    }
}

// Eleven faults at four depths give 44 runs. The unplug after 13 samples is a multiple of neither
// 2 nor 8, so at those depths it does not fall at the end of a whole number of full bursts.
INSTANTIATE_TEST_SUITE_P(
    Faults, ReadAheadFault,
    ::testing::Combine(
        ::testing::Values(FaultCase{"None", "seed=3", kSamples}, FaultCase{"Short", "fault=short", 0},
                          FaultCase{"Long", "fault=long", 0}, FaultCase{"Garbled", "fault=garbled", 0},
                          FaultCase{"Nul", "fault=nul", 0}, FaultCase{"NoLineFeed", "fault=nolf", 0},
                          FaultCase{"Split", "fault=split", kSamples}, FaultCase{"Late", "fault=late", 0},
                          FaultCase{"UnplugMidBurst", "fault=unplug:13", 13},
                          FaultCase{"UnplugAtOnce", "fault=unplug:0", 0},
                          FaultCase{"SlowConverter", "convert=700;part=TZ48078C-1", kSamples}),
        ::testing::Values(1, 2, 8, DataCapture::kMaxReadAhead)),
    [](const auto& info) {
        // Joins fault and depth, as in Split_8, because each generated name must be unique within
        // the suite.
        return std::get<0>(info.param).name + "_" + std::to_string(std::get<1>(info.param));
    });

// A run stopped with commands in flight: their replies are dropped, so the
// next exchange on the link finds only its own reply, and after the next
// reset the run goes on with the sample after the last one served, never one
// already delivered.
TEST(DataCaptureReadAhead, DiscardLeavesTheLinkCleanAndRepeatsNothing) {
    const SimulatedBench bench;
    DataCapture capture(bench.driver);
    capture.Reset();
    capture.SetReadAhead(8);
    std::vector<std::int32_t> codes;
    // The first call sends eight commands, so after three samples the replies for samples 3 to 7
    // are still owed.
    for (int i = 0; i < 3; ++i) codes.push_back(capture.ReadSample());
    capture.DiscardReadAhead();

    EXPECT_EQ(capture.Identify().first, L"TZ48010C-2");
    ASSERT_TRUE(capture.IsOpen());
    capture.Reset();
    // One sample is wanted, so only one command goes out although the depth is still 8. The
    // controller has already served samples 0 to 7, so this one is expected[8] and the total is 9.
    codes.push_back(capture.ReadSample(1));

    const auto expected = bench.ExpectedCodes(9);
    EXPECT_EQ(codes, (std::vector<std::int32_t>{expected[0], expected[1], expected[2], expected[8]}));
    EXPECT_EQ(bench.driver->Stats(bench.serial).samplesServed, 9);
}

// The same replies read one command at a time and read ahead, with one
// faulty reply early, inside the replies read together, or late in the run:
// every depth delivers the codes before it one by one and then raises the
// error one command at a time raises there.
using Reply = ReplyStreamDriver::Reply;

// Gives four hex digits that differ for every sample of a run, so no two frames are alike. Sample
// 1 gives 0x8000 + 8 * 37, printed as 8128; sample 14 gives 518 % 500 = 18, printed as 8090. The
// largest possible value is 8F98, so the width stays four.
std::string Frame(int sample) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04X", 0x8000 + 8 * ((sample * 37) % 500));
    return digits;
}

struct StreamFault {
    std::string name;
    std::function<Reply(const std::string& digits)> reply;  // none: the controller is gone from here on
    bool completes;
};

void PrintTo(const StreamFault& fault, std::ostream* os) {
    *os << fault.name;
}

struct StreamOutcome {
    std::vector<std::int32_t> codes;
    int errorLine = 0;
    bool open = false;
};

constexpr int kStreamSamples = 48;

// Builds a fresh driver for each run, since reading uses up its replies, and reads samples
// straight after construction without a Reset.
StreamOutcome ReadStream(const StreamFault& fault, int position, int readAhead) {
    auto driver = std::make_shared<ReplyStreamDriver>();
    driver->replies = {ScriptedUsbDriver::Padded("USBSPI,HX814,FW2.1,"),
                       ScriptedUsbDriver::Padded("TZ48015C-1,J4471-A,HX7002A,")};
    for (int i = 0; i < kStreamSamples; ++i) {
        if (i != position) {
            driver->samples.push_back({{Frame(i) + "\n"}});
        } else if (fault.reply) {
            driver->samples.push_back(fault.reply(Frame(i)));
        } else {
            // Leaving the list short is the unplug: the driver fails its reads once the replies
            // before position are used up.
            break;
        }
    }
    DataCapture capture(driver);
    capture.SetReadAhead(readAhead);
    StreamOutcome outcome;
    try {
        for (int i = 0; i < kStreamSamples; ++i)
            outcome.codes.push_back(capture.ReadSample(kStreamSamples - i));
    } catch (const ReadDataException& error) {
        outcome.errorLine = error.LineNumber();
    }
    outcome.open = capture.IsOpen();
    return outcome;
}

class ReadAheadStream : public ::testing::TestWithParam<std::tuple<StreamFault, int, int>> {};

TEST_P(ReadAheadStream, MatchesOneCommandAtATime) {
    const auto& [fault, position, readAhead] = GetParam();
    // The run at depth 1 is checked against fixed expectations first, so two runs that go wrong in
    // the same way cannot pass by matching each other.
    const StreamOutcome alone = ReadStream(fault, position, 1);
    ASSERT_EQ(alone.codes.size(), fault.completes ? kStreamSamples : static_cast<std::size_t>(position));
    ASSERT_EQ(alone.errorLine, fault.completes ? 0 : 259);

    const StreamOutcome ahead = ReadStream(fault, position, readAhead);
    EXPECT_EQ(ahead.codes, alone.codes);
    EXPECT_EQ(ahead.errorLine, alone.errorLine);
    EXPECT_EQ(ahead.open, alone.open);
}

// The driver counts four quarters to a read time-out, so two reads that time out reach quarter 8.
// The second piece of Split arrives at 5 and is in time; in SplitPastTwoReads it arrives at 9 and
// is not.
INSTANTIATE_TEST_SUITE_P(
    Faults, ReadAheadStream,
    ::testing::Combine(
        ::testing::Values(
            StreamFault{"None", [](const std::string& d) { return Reply{{d + "\n"}}; }, true},
            StreamFault{"Short", [](const std::string& d) { return Reply{{d.substr(0, 3) + "\n"}}; }, false},
            StreamFault{"Long", [](const std::string& d) { return Reply{{d + "0\n"}}; }, false},
            StreamFault{
                "Garbled",
                [](const std::string& d) { return Reply{{d.substr(0, 1) + "G" + d.substr(2) + "\n"}}; },
                false},
            StreamFault{"NoLineFeed", [](const std::string& d) { return Reply{{d + "\r"}}; }, false},
            StreamFault{"Split",
                        [](const std::string& d) { return Reply{{d.substr(0, 2)}, {d.substr(2) + "\n", 5}}; },
                        true},
            StreamFault{"SplitPastTwoReads",
                        [](const std::string& d) { return Reply{{d.substr(0, 2)}, {d.substr(2) + "\n", 9}}; },
                        false},
            StreamFault{
                "Late",
                [](const std::string& d) {
                    // Ten quarters is past two whole time-outs. Replies behind this one are held
                    // back too, since the driver lets no piece arrive before the one ahead of it.
                    return Reply{{d + "\n", 10}};
                },
                false},
            StreamFault{"Unplug", nullptr, false}),
        ::testing::Values(0, 5, 37), ::testing::Values(2, 8, DataCapture::kMaxReadAhead)),
    [](const auto& info) {
        return std::get<0>(info.param).name + "_At" + std::to_string(std::get<1>(info.param)) + "_" +
               std::to_string(std::get<2>(info.param));
    });

// A depth below 1 becomes 1 and one above 64 becomes 64, so ReadAhead reports the depth kept, not
// the one asked for.
TEST(DataCaptureReadAhead, DepthIsBroughtIntoItsRange) {
    const SimulatedBench bench;
    DataCapture capture(bench.driver);
    for (const auto& [asked, kept] : {std::pair{0, 1}, {-4, 1}, {1, 1}, {8, 8}, {64, 64}, {65, 64}}) {
        capture.SetReadAhead(asked);
        EXPECT_EQ(capture.ReadAhead(), kept) << asked;
    }
}

}  // namespace

}  // namespace tz4870
