#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "acquisition/DataCapture.h"
#include "acquisition/Exceptions.h"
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

Outcome ReadUntilError(const SimulatedBench& bench, int readAhead, int count) {
    DataCapture capture(bench.driver);
    capture.Reset();
    capture.SetReadAhead(readAhead);
    Outcome outcome;
    try {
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
    for (int i = 0; i < 3; ++i) codes.push_back(capture.ReadSample());
    capture.DiscardReadAhead();

    EXPECT_EQ(capture.Identify().first, L"TZ48010C-2");
    ASSERT_TRUE(capture.IsOpen());
    capture.Reset();
    codes.push_back(capture.ReadSample(1));

    const auto expected = bench.ExpectedCodes(9);
    EXPECT_EQ(codes, (std::vector<std::int32_t>{expected[0], expected[1], expected[2], expected[8]}));
    EXPECT_EQ(bench.driver->Stats(bench.serial).samplesServed, 9);
}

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
