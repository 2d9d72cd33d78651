/*
 * Runs tz4870-cli as a child process with different --read-ahead values and checks that its output
 * and exit status do not depend on them. The capture cases start hx814-sim, read the terminal path
 * it prints, hand that path to the CLI and compare the printed codes with those a NoiseModel gives
 * in this process for the same configuration. The log test compares two files written with
 * read-ahead 1 and 8, and the usage cases expect bad values to be refused with status 2.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sim/BoardCatalogue.h"
#include "sim/NoiseModel.h"
#include "sim/SimulationConfig.h"
#include "tests/tools/ChildProcess.h"

namespace tz4870 {

// --read-ahead on capture and log, through hx814-sim on a pseudo-terminal and
// through the in-process simulated controller: the same codes as without it.
namespace {

constexpr std::chrono::milliseconds kLimit{15000};

struct CliRun {
    // Lies outside the 0 to 255 of an exit status, so a run that gave no status within the limit
    // cannot pass for one that did.
    int status = -100;
    std::string out;
    std::string err;
};

CliRun Cli(const std::vector<std::string>& args, const std::vector<std::string>& environment) {
    std::vector<std::string> argv{TZ4870_CLI};
    argv.insert(argv.end(), args.begin(), args.end());
    ChildProcess cli(argv, environment);
    CliRun run;
    run.status = cli.Wait(kLimit).value_or(-100);
    run.out = cli.out;
    run.err = cli.err;
    return run;
}

// A fresh simulator per capture, so that each starts its noise from the seed.
CliRun CaptureThroughSimulator(const std::string& configuration, int samples, int readAhead) {
    ChildProcess sim({TZ4870_HX814_SIM, configuration}, {});
    // The path has to be read before the CLI starts, because it goes into the CLI's environment.
    const std::string path = sim.ReadLine(kLimit).value_or("");
    const CliRun run =
        Cli({"capture", "-n", std::to_string(samples), "--read-ahead", std::to_string(readAhead)},
            {"TZ4870_PORTS=" + path});
    sim.Signal(SIGTERM);
    sim.Wait(kLimit);
    return run;
}

// An empty text gives an empty vector, which is what the cases with 0 expected codes compare. A
// line that does not start with a number makes stol throw, so stray text among the codes fails the
// test as well.
std::vector<long> Lines(const std::string& text) {
    std::vector<long> values;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) values.push_back(std::stol(line));
    return values;
}

std::vector<long> ExpectedCodes(const std::string& configuration, int count) {
    const SimulationConfig config = SimulationConfig::Parse(configuration);
    // One model serves the whole loop, so that its sequence runs on from the seed as the
    // simulator's does during one capture.
    NoiseModel model(config);
    std::vector<long> codes;
    for (int i = 0; i < count; ++i) {
        codes.push_back(model.NextCode(0.0, BoardCatalogue::CodingFor(config.part, config.BoardName())));
    }
    return codes;
}

struct CaptureCase {
    std::string configuration;
    int samples;
    int readAhead;
    int status;
    std::string message;
    // How many codes must come out before the command ends. For unplug:37 that is 37 with
    // read-ahead 8 and with 64 alike: the codes before the fault are still printed, although 64
    // reaches past it.
    int codes;
};

class ReadAheadCapture : public ::testing::TestWithParam<CaptureCase> {};

TEST_P(ReadAheadCapture, GivesTheCodesAndErrorOfOneCommandAtATime) {
    const CaptureCase& c = GetParam();
    const CliRun run = CaptureThroughSimulator(c.configuration, c.samples, c.readAhead);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.err, c.message);
    EXPECT_EQ(Lines(run.out), ExpectedCodes(c.configuration, c.codes));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadAheadCapture,
    ::testing::Values(CaptureCase{"part=TZ48018C-8;noise=800;seed=31", 500, 8, 0, "", 500},
                      CaptureCase{"part=TZ48016C-6;convert=150;seed=4", 300, 64, 0, "", 300},
                      CaptureCase{"part=TZ48036C-1;convert=200;seed=5", 4000, 8, 0, "", 4000},
                      CaptureCase{"seed=9;fault=unplug:37", 100, 8, 6, "Error while reading data\n", 37},
                      CaptureCase{"seed=9;fault=unplug:37", 100, 64, 6, "Error while reading data\n", 37},
                      CaptureCase{"fault=garbled", 100, 8, 6, "Error while reading data\n", 0},
                      CaptureCase{"fault=short", 50, 8, 6, "Error while reading data\n", 0},
                      CaptureCase{"fault=nolf", 50, 64, 6, "Error while reading data\n", 0},
                      CaptureCase{"fault=late", 20, 8, 6, "Error while reading data\n", 0},
                      CaptureCase{"fault=split;seed=2", 20, 8, 0, "", 20},
                      CaptureCase{"fault=split;seed=2", 20, 64, 0, "", 20}));

TEST(ReadAheadLog, BackToBackLogIsTheSameFileAsWithout) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("tz4870-readahead-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::string files[2];
    for (const int readAhead : {1, 8}) {
        const auto path = folder / ("run_" + std::to_string(readAhead) + ".adc");
        const CliRun run = Cli({"log", "-o", path.string(), "--points", "3000", "--period", "0",
                                "--read-ahead", std::to_string(readAhead)},
                               {"TZ4870_SIMULATE=part=TZ48076C-1;seed=12"});
        EXPECT_EQ(run.status, 0) << run.err;
        std::ifstream in(path, std::ios::binary);
        // Read-ahead 1 fills files[0] and read-ahead 8 fills files[1].
        files[readAhead == 1 ? 0 : 1].assign(std::istreambuf_iterator<char>(in), {});
    }
    std::filesystem::remove_all(folder);
    // Two empty or cut-off files would be equal too, so the size is checked as well: 3000 points
    // must take more than 12000 bytes.
    EXPECT_GT(files[0].size(), 3000u * 4);
    EXPECT_EQ(files[0], files[1]);
}

struct UsageCase {
    std::vector<std::string> args;
    std::string errorStart;
};

class ReadAheadUsage : public ::testing::TestWithParam<UsageCase> {};

// 0 and 65 lie just outside the accepted range: the log test above succeeds with 1 and several
// capture cases with 64.
TEST_P(ReadAheadUsage, OutOfRangeIsAUsageError) {
    const CliRun run = Cli(GetParam().args, {"TZ4870_SIMULATE=1"});
    EXPECT_EQ(run.status, 2);
    // With position 0, rfind can match only at the very start, so the message must begin with
    // errorStart while the rest of its wording stays open.
    EXPECT_EQ(run.err.rfind(GetParam().errorStart, 0), 0u) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadAheadUsage,
    ::testing::Values(UsageCase{{"capture", "--read-ahead", "0"}, "tz4870-cli capture: --read-ahead needs"},
                      UsageCase{{"capture", "--read-ahead", "65"}, "tz4870-cli capture: --read-ahead needs"},
                      UsageCase{{"capture", "--read-ahead"}, "tz4870-cli capture: unexpected"},
                      UsageCase{{"log", "-o", "x.adc", "--read-ahead", "lots"},
                                "tz4870-cli log: --read-ahead"}));

}  // namespace

}  // namespace tz4870
