#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "sim/BoardCatalogue.h"
#include "sim/NoiseModel.h"
#include "sim/SimulationConfig.h"
#include "tests/tools/ChildProcess.h"

namespace tz4870 {

// tz4870-cli through the serial backend against hx814-sim on a real
// pseudo-terminal, and against the in-process simulated controller.
namespace {

// Only a guard against hangs; every run here takes well under it.
constexpr std::chrono::milliseconds kLimit{15000};

// The simulator prints the path of its pseudo-terminal as its first line. If none comes in time
// the path stays empty, and a test that needs it fails at its first check or command.
struct Simulator {
    ChildProcess process;
    std::string path;

    explicit Simulator(const std::string& configuration) : process({TZ4870_HX814_SIM, configuration}, {}) {
        path = process.ReadLine(kLimit).value_or("");
    }
    // Asks the simulator to stop and gives it until the limit. If it has not ended by then, the
    // destructor of process kills it.
    ~Simulator() {
        process.Signal(SIGTERM);
        process.Wait(kLimit);
    }
};

// -100 means that the program did not start or did not end in time. It cannot be mistaken for a
// real result, as exit statuses run from 0 to 255 and a death by signal is given as the negative
// signal number.
struct Result {
    int status = -100;
    std::string out;
    std::string err;
};

// ChildProcess drops the TZ4870_ variables the test program inherited, so the tool sees just those
// in environment. The result copies the captured text, because cli is gone when the function
// returns.
Result Cli(const std::vector<std::string>& args, const std::vector<std::string>& environment) {
    std::vector<std::string> argv{TZ4870_CLI};
    argv.insert(argv.end(), args.begin(), args.end());
    ChildProcess cli(argv, environment);
    Result result;
    result.status = cli.Wait(kLimit).value_or(-100);
    result.out = cli.out;
    result.err = cli.err;
    return result;
}

std::vector<long> Lines(const std::string& text) {
    std::vector<long> values;
    std::istringstream in(text);
    // A line that does not start with a number makes stol throw, which fails the test. Empty text
    // gives an empty list, and the final newline adds no entry.
    for (std::string line; std::getline(in, line);) values.push_back(std::stol(line));
    return values;
}

TEST(CliJson, ListAndIdentifyGiveTheKeysOfTheirText) {
    const Result identify = Cli({"identify", "--json"}, {"TZ4870_SIMULATE=1"});
    EXPECT_EQ(identify.status, 0) << identify.err;
    for (const char* field : {"\"bits\":12", "\"part\":\"TZ48010C-2\"", "\"serial\":\"HXSIM0001\"",
                              "\"code\":", "\"hexdigits\":", "\"span\":1", "\"command\":"}) {
        EXPECT_NE(identify.out.find(field), std::string::npos) << field << " in " << identify.out;
    }
    EXPECT_EQ(identify.out.front(), '{');
    const Result list = Cli({"list", "--json"}, {"TZ4870_SIMULATE=1"});
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.out,
              "[{\"answers\":\"controller with TZ48010C-2\",\"description\":\"HX814 USB-SPI (simulated)\","
              "\"serial\":\"HXSIM0001\"}]\n");
    // No device is an empty listing a script can parse, still with status 3.
    const Result none = Cli({"list", "--json"}, {"TZ4870_SIMULATE=fault=nodevice"});
    EXPECT_EQ(none.status, 3) << none.err;
    EXPECT_EQ(none.out, "[]\n");
}

// log --json ends with one object on stdout however the run ends: the points
// written, their span and spacing (the period an analysis needs) and the end
// message; a single point has no spacing.
TEST(CliJson, LogEndsWithItsSummary) {
    const auto file =
        std::filesystem::temp_directory_path() / ("tz4870-json-" + std::to_string(::getpid()) + ".adc");
    const struct {
        std::string simulate;
        std::string points;
        int status;
        std::string message;
        std::int64_t written;
    } cases[] = {
        {"TZ4870_SIMULATE=clock=virtual", "40", 0, "Logging complete.", 40},
        {"TZ4870_SIMULATE=clock=virtual;fault=unplug:20", "40", 6,
         "Logging ended early: 20 of 40 points written to " + file.string(), 20},
        {"TZ4870_SIMULATE=clock=virtual", "1", 0, "Logging complete.", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.simulate + " " + c.points);
        const Result log =
            Cli({"log", "-o", file.string(), "--points", c.points, "--period", "5", "--force", "--json"},
                {c.simulate});
        EXPECT_EQ(log.status, c.status) << log.err;
        // The keys in their order, each value read up to the next key; no
        // std::regex, whose header the sanitized build's compiler warns in.
        const std::vector<std::string> keys{"{\"message\":", ",\"ms_per_point\":", ",\"points\":",
                                            ",\"seconds\":", "}\n"};
        std::vector<std::string> found{""};
        std::size_t at = 0;
        for (const auto& key : keys) {
            const std::size_t next = log.out.find(key, at);
            ASSERT_NE(next, std::string::npos) << key << " in " << log.out;
            if (at > 0) found.push_back(log.out.substr(at, next - at));
            at = next + key.size();
        }
        ASSERT_EQ(at, log.out.size()) << log.out;
        ASSERT_GE(found[1].size(), 2u);
        found[1] = found[1].substr(1, found[1].size() - 2);
        EXPECT_EQ(found[1], c.message);
        EXPECT_EQ(std::stoll(found[3]), c.written);
        if (c.written < 2) {
            EXPECT_EQ(found[2], "null");
            EXPECT_EQ(std::stod(found[4]), 0.0);
        } else {
            const double perPoint = std::stod(found[2]);
            EXPECT_GE(perPoint, 5.0) << "the period and a round trip";
            EXPECT_NEAR(std::stod(found[4]), perPoint * static_cast<double>(c.written - 1) / 1000.0, 1e-6);
        }
    }
    std::filesystem::remove(file);
}

TEST(CliThroughSimulator, ListIdentifyAndCaptureOverThePseudoTerminal) {
    const std::string configuration = "part=TZ48018C-8;volts=-1.2;noise=800;seed=31";
    Simulator sim(configuration);
    ASSERT_EQ(sim.path.rfind("/dev/", 0), 0u) << sim.path;
    const std::vector<std::string> env{"TZ4870_PORTS=" + sim.path};

    const Result list = Cli({"list"}, env);
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_NE(list.out.find("PORT1\t" + sim.path + "\tcontroller with TZ48018C-8\n"), std::string::npos)
        << list.out;

    const Result identify = Cli({"identify"}, env);
    EXPECT_EQ(identify.status, 0) << identify.err;
    EXPECT_EQ(identify.out,
              "serial: PORT1\npart: TZ48018C-8\ncode: 8\nbits: 18\nhexdigits: 6\nspan: 5\ncommand: xRRRXZ\n");

    const Result capture = Cli({"capture", "-n", "40"}, env);
    EXPECT_EQ(capture.status, 0) << capture.err;
    // The same configuration string, seed included, drives a second noise model in the test, so
    // the codes can be predicted exactly instead of within a margin.
    const SimulationConfig config = SimulationConfig::Parse(configuration);
    NoiseModel model(config);
    std::vector<long> expected;
    for (int i = 0; i < 40; ++i) {
        // One draw per sample, in order. The prediction begins at the model's first code although
        // list and identify ran before the capture, so those commands must not use up any of the
        // sequence.
        expected.push_back(model.NextCode(0.0, BoardCatalogue::CodingFor(config.part, config.BoardName())));
    }
    EXPECT_EQ(Lines(capture.out), expected);
}

TEST(CliThroughSimulator, WhatADeviceNamesItselfReachesTheTerminalEscaped) {
    Simulator sim("1");
    const auto folder =
        std::filesystem::temp_directory_path() / ("tz4870-port-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // The port's path is its description; this one clears the screen and forges a line.
    const std::string hostile = folder.string() + "/pty\x1b[2J\r\nPORT9\tfake\\";
    // The link leads to the working pseudo-terminal, so the tool can open the port and must print
    // its name.
    std::filesystem::create_symlink(sim.path, hostile);

    const Result list = Cli({"list"}, {"TZ4870_PORTS=" + hostile});
    // Done before the checks, so a failure leaves nothing behind. It removes the link itself, not
    // the terminal it points to.
    std::filesystem::remove_all(folder);
    EXPECT_EQ(list.status, 0) << list.err;
    // Control characters become \x and two hex digits, and so does the backslash, so a name cannot
    // imitate an escape. The tabs between the fields stay real, and the forged PORT9 remains on
    // the line of PORT1.
    EXPECT_EQ(list.out, "PORT1\t" + folder.string() +
                            "/pty\\x1b[2J\\x0d\\x0aPORT9\\x09fake\\x5c\tcontroller with TZ48010C-2\n");
}

TEST(CliThroughSimulator, SimulatorStoppedMidCaptureIsAReadErrorNotAHang) {
    Simulator sim("1");
    ChildProcess capture({TZ4870_CLI, "capture", "-n", "100000000"}, {"TZ4870_PORTS=" + sim.path});
    // Twenty samples read show that the capture is well under way, so the stop hits the reading
    // and not the search for a device.
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(capture.ReadLine(kLimit).has_value()) << capture.err;
    sim.process.Signal(SIGTERM);
    EXPECT_EQ(sim.process.Wait(kLimit), 0);
    EXPECT_EQ(capture.Wait(kLimit), 6);
    EXPECT_EQ(capture.err, "Error while reading data\n");
}

// Whether the terminal at `path` has its exclusive flag set. Root opens it
// all the same, so the flag is asked for; anyone else is refused as busy.
bool Exclusive(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == EBUSY;
    int exclusive = 0;
    const bool asked = ::ioctl(fd, TIOCGEXCL, &exclusive) == 0;
    ::close(fd);
    return asked && exclusive != 0;
}

// A capture ended from outside (Ctrl-C, kill, the reader of a pipe gone)
// lets go of the port's exclusive flag, which outlives the process while
// the simulator holds the far end: the next command opens the port, and the
// shell sees the signal's own status.
TEST(CliThroughSimulator, ACaptureEndedBySignalLeavesThePortFree) {
    for (const int signal : {SIGINT, SIGTERM, SIGPIPE}) {
        SCOPED_TRACE(strsignal(signal));
        Simulator sim("1");
        const std::vector<std::string> env{"TZ4870_PORTS=" + sim.path};
        ChildProcess capture({TZ4870_CLI, "capture", "-n", "100000000"}, env);
        for (int i = 0; i < 20; ++i) ASSERT_TRUE(capture.ReadLine(kLimit).has_value()) << capture.err;
        ASSERT_TRUE(Exclusive(sim.path)) << "held while capturing";
        capture.Signal(signal);
        EXPECT_EQ(capture.Wait(kLimit), -signal) << capture.err;
        EXPECT_FALSE(Exclusive(sim.path));
        const Result identify = Cli({"identify"}, env);
        EXPECT_EQ(identify.status, 0) << identify.err;
    }
}

// A log's search holds the port too: SIGTERM there cancels the run with its
// message before any file is written, and the port is let go.
TEST(CliLog, TerminatedDuringTheSearchSaysSoAndWritesNothing) {
    // A port that never answers keeps the search going until its time-outs.
    const int controller = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(controller, 0);
    ASSERT_EQ(::grantpt(controller), 0);
    ASSERT_EQ(::unlockpt(controller), 0);
    const std::string path = ::ptsname(controller);
    const auto file =
        std::filesystem::temp_directory_path() / ("tz4870-search-" + std::to_string(::getpid()) + ".adc");
    std::filesystem::remove(file);
    ChildProcess log({TZ4870_CLI, "log", "-o", file.string(), "--points", "5"}, {"TZ4870_PORTS=" + path});
    const auto deadline = std::chrono::steady_clock::now() + kLimit;
    while (!Exclusive(path) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    log.Signal(SIGTERM);
    EXPECT_EQ(log.Wait(kLimit), 130);
    EXPECT_EQ(log.err, "Logging cancelled during the device search: nothing written\n");
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(Exclusive(path));
    ::close(controller);
}

// A simulator configuration with a fault, the command run against it and what must come out. lines
// counts the samples printed before the error.
struct FaultCase {
    std::string configuration;
    std::string command;
    int samples;
    int status;
    std::string message;
    std::size_t lines;
};

class SimulatorFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(SimulatorFault, GivesTheTypedExitStatus) {
    Simulator sim(GetParam().configuration);
    const Result result =
        Cli({GetParam().command, "-n", std::to_string(GetParam().samples)}, {"TZ4870_PORTS=" + sim.path});
    EXPECT_EQ(result.status, GetParam().status) << result.err;
    EXPECT_EQ(result.err, GetParam().message);
    EXPECT_EQ(Lines(result.out).size(), GetParam().lines);
}

// Statuses 3 and 4 share one message, so just the status tells them apart. After unplug:12 the 12
// samples already read are still printed before the error. The split case must not disturb the
// capture: 3 samples, status 0 and no message.
INSTANTIATE_TEST_SUITE_P(
    Faults, SimulatorFault,
    ::testing::Values(FaultCase{"fault=noprefix", "capture", 30, 4, "No device detected\n", 0},
                      FaultCase{"fault=banner", "capture", 30, 3, "No device detected\n", 0},
                      FaultCase{"part=TZ4801XC-1", "capture", 30, 4, "No device detected\n", 0},
                      FaultCase{"fault=garbled", "capture", 30, 6, "Error while reading data\n", 0},
                      FaultCase{"fault=unplug:12", "capture", 30, 6, "Error while reading data\n", 12},
                      FaultCase{"fault=split;part=TZ48016C-6", "capture", 3, 0, "", 3}));

TEST(CliInProcess, SimulatedCaptureGivesCodesNearTheInput) {
    const Result result = Cli({"capture", "-n", "5"}, {"TZ4870_SIMULATE=1"});
    EXPECT_EQ(result.status, 0) << result.err;
    const auto codes = Lines(result.out);
    ASSERT_EQ(codes.size(), 5u);
    // 2048 is the middle of the 12-bit range, 4096 / 2.
    for (const long code : codes) EXPECT_NEAR(code, 2048, 5);
}

// environment is a single variable setting. errorStart is compared with the start of the message,
// so an empty one accepts any message.
struct CliCase {
    std::vector<std::string> args;
    std::string environment;
    int status;
    std::string errorStart;
};

class CliExit : public ::testing::TestWithParam<CliCase> {};

TEST_P(CliExit, StatusAndMessage) {
    const Result result = Cli(GetParam().args, {GetParam().environment});
    EXPECT_EQ(result.status, GetParam().status) << result.err;
    EXPECT_EQ(result.err.rfind(GetParam().errorStart, 0), 0u) << result.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliExit,
    ::testing::Values(CliCase{{"capture"}, "TZ4870_SIMULATE=fault=nodevice", 3, "No device detected\n"},
                      CliCase{{"identify"}, "TZ4870_SIMULATE=fault=openfail:0", 5, "Error opening device\n"},
                      CliCase{{"list"}, "TZ4870_SIMULATE=fault=nodevice", 3, "No device detected\n"},
                      CliCase{{"identify"}, "TZ4870_SIMULATE=volts=high", 2, "TZ4870_SIMULATE: 'volts=high'"},
                      CliCase{{"capture", "-n", "many"}, "TZ4870_SIMULATE=1", 2, "tz4870-cli capture: -n"},
                      CliCase{{"capture", "-n"}, "TZ4870_SIMULATE=1", 2, "tz4870-cli capture: unexpected"},
                      CliCase{{"identify", "now"}, "TZ4870_SIMULATE=1", 2, "tz4870-cli identify: unexpected"},
                      CliCase{{"list", "--help"}, "TZ4870_SIMULATE=1", 0, ""},
                      // The slowest converter the program's read time-outs
                      // serve, and one beyond, which no read could wait for.
                      CliCase{{"capture", "-n", "3"}, "TZ4870_SIMULATE=convert=500000;clock=virtual", 0, ""},
                      CliCase{{"capture", "-n", "3"},
                              "TZ4870_SIMULATE=convert=700000",
                              2,
                              "TZ4870_SIMULATE: 'convert' needs microseconds from 0 to 500000"},
                      CliCase{{"stats", "/dev/zero"},
                              "TZ4870_SIMULATE=1",
                              8,
                              "tz4870-cli stats: Cannot open \"/dev/zero\": not a regular file\n"}));

// Another program truncating the log, or writing to it, mid-run: the run
// stops with the reason before its next batch, as for a removed file, and no
// hole of zero bytes is left where the truncated text was.
TEST(CliLog, AFileTruncatedOrWrittenToBehindTheRunStopsIt) {
    struct Case {
        const char* name;
        void (*change)(const std::filesystem::path& file);
        const char* reason;
    };
    const Case cases[] = {
        {"truncated", [](const std::filesystem::path& file) { std::filesystem::resize_file(file, 0); },
         "the file was truncated during the run ("},
        {"written to",
         [](const std::filesystem::path& file) {
             std::ofstream(file, std::ios::binary | std::ios::app) << "99\r\n";
         },
         "the file was written to by another program during the run ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = std::filesystem::temp_directory_path() /
                          ("tz4870-changed-" + std::to_string(::getpid()) + "-" + c.name + ".adc");
        std::filesystem::remove(file);
        ChildProcess log({TZ4870_CLI, "log", "-o", file.string(), "--points", "5000000", "--period", "0"},
                         {"TZ4870_SIMULATE=1"});
        const auto deadline = std::chrono::steady_clock::now() + kLimit;
        while ((!std::filesystem::exists(file) || std::filesystem::file_size(file) < 10000) &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        c.change(file);
        EXPECT_EQ(log.Wait(kLimit), 8) << log.err;
        const std::string expected = "tz4870-cli log: Cannot write \"" + file.string() + "\": " + c.reason;
        EXPECT_EQ(log.err.rfind(expected, 0), 0u) << log.err;
        EXPECT_NE(log.err.find("\nLogging stopped: "), std::string::npos) << log.err;
        std::ifstream in(file, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_EQ(text.find('\0'), std::string::npos) << "a hole where the truncated text was";
        std::filesystem::remove(file);
    }
}

// A service manager stops a run with SIGTERM, a user with Ctrl-C: either way
// the file keeps every sample read, without END, and the run says so.
TEST(CliLog, InterruptAndTerminateBothCancelTheRun) {
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        const auto file =
            std::filesystem::temp_directory_path() /
            ("tz4870-cancel-" + std::to_string(::getpid()) + "-" + std::to_string(signal) + ".adc");
        // A file left from an earlier run would satisfy the size check below before this run had
        // written anything.
        std::filesystem::remove(file);
        ChildProcess log({TZ4870_CLI, "log", "-o", file.string(), "--points", "5000000", "--period", "0"},
                         {"TZ4870_SIMULATE=1"});
        const auto deadline = std::chrono::steady_clock::now() + kLimit;
        // The signal must arrive in the middle of writing, so this waits for 10000 bytes, well
        // past the header. The existence check comes first because file_size throws for a missing
        // file. The deadline ends the loop if the file never grows.
        while ((!std::filesystem::exists(file) || std::filesystem::file_size(file) < 10000) &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        log.Signal(signal);
        // Both signals give 130, the shell's number for an interrupt (128 + 2); SIGTERM does not
        // get its own 143.
        EXPECT_EQ(log.Wait(kLimit), 130) << log.err;
        std::ifstream in(file, std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        ASSERT_GT(lines.size(), 5u);
        // The first five lines are the header and the rest are codes. Their number must match the
        // count in the message exactly.
        const std::vector<std::string> codes(lines.begin() + 5, lines.end());
        EXPECT_EQ(log.err, "Logging cancelled: " + std::to_string(codes.size()) +
                               " of 5000000 points written to " + file.string() + " (no END line)\n");
        double sum = 0;
        for (const std::string& code : codes) {
            // getline removes the newline but keeps the carriage return, so a last line cut off in
            // the middle of a code is caught here.
            ASSERT_TRUE(code.size() >= 2 && code.back() == '\r') << code;
            EXPECT_NEAR(std::stol(code), 2048, 10) << code;
            sum += std::stol(code);
        }
        // The written codes are the samples: no zeros stand in for the rest.
        ChildProcess stats({TZ4870_CLI, "stats", file.string(), "--capacity", "30000"}, {});
        EXPECT_EQ(stats.Wait(kLimit), 0) << stats.err;
        EXPECT_NE(stats.out.find("count: " + std::to_string(codes.size()) + "\n"), std::string::npos)
            << stats.out;
        char mean[64];
        // Formatted with six decimals as stats prints it, so the texts can be compared. Zeros
        // added for unwritten points would lower the mean.
        std::snprintf(mean, sizeof mean, "mean: %.6f\n", sum / static_cast<double>(codes.size()));
        EXPECT_NE(stats.out.find(mean), std::string::npos) << stats.out;
        std::filesystem::remove(file);
    }
}

TEST(CliHelp, EveryCommandExplainsItself) {
    for (const std::string command : {"list", "identify", "capture"}) {
        const Result result = Cli({command, "--help"}, {});
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out.rfind("usage: tz4870-cli " + command, 0), 0u) << result.out;
    }
}

// A time whose point count one run cannot hold is refused before anything
// is opened; the longest it can hold runs.
// The command line logs beyond the dialog's 5,000,000 points, up to 30
// days, and refuses a text log its 32-bit count cannot announce, before any
// file is written.
TEST(CliLog, TimeModeTakesUpToThirtyDaysWithinWhatTheFileCanCount) {
    const auto file =
        std::filesystem::temp_directory_path() / ("tz4870-time-" + std::to_string(::getpid()) + ".adc");
    std::filesystem::remove(file);
    const struct {
        const char* time;
        const char* period;
        int status;
        const char* message;
    } cases[] = {
        {"721:0:0", "1000", 2, "at most 30 days"},
        {"720:0:0", "1", 2, "2592000000 points are more than the 2147483647 a text log can announce"},
        {"0:0:1", "1000", 0, ""},  // 1 point
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        const Result result =
            Cli({"log", "-o", file.string(), "--force", "--time", c.time, "--period", c.period},
                {"TZ4870_SIMULATE=1"});
        EXPECT_EQ(result.status, c.status) << result.err;
        if (c.status == 2) {
            EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
            EXPECT_FALSE(std::filesystem::exists(file)) << "nothing is written for a refused run";
        }
    }
    std::filesystem::remove(file);
}

TEST(SimulatorProgram, RejectsABadConfiguration) {
    // The bad setting must end the simulator by itself with status 2; no signal is sent.
    ChildProcess sim({TZ4870_HX814_SIM, "fault=melt"}, {});
    EXPECT_EQ(sim.Wait(kLimit), 2);
    EXPECT_NE(sim.err.find("unknown fault 'melt'"), std::string::npos) << sim.err;
}

// A program that sends sample commands and never reads: the simulator stops
// taking them once a bounded amount of replies is owed, so the writes stall
// (as on a controller whose buffer is full) instead of its memory growing
// with every command; the replies owed are still served in order.
TEST(SimulatorProgram, StopsTakingCommandsFromAProgramThatNeverReads) {
    Simulator sim("1");
    const int fd = ::open(sim.path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::string commands;
    for (int i = 0; i < 1000; ++i) commands += "xRRXZ";
    constexpr std::size_t kWithoutBound = 4'000'000;
    std::size_t accepted = 0;
    while (accepted < kWithoutBound) {
        const ssize_t n = ::write(fd, commands.data(), commands.size());
        if (n > 0) {
            accepted += static_cast<std::size_t>(n);
            continue;
        }
        ASSERT_EQ(errno, EAGAIN);
        // Stalled for good once the simulator no longer drains the terminal.
        pollfd writable{fd, POLLOUT, 0};
        if (::poll(&writable, 1, 300) == 0) break;
    }
    EXPECT_LT(accepted, 1'000'000u) << "the simulator took every command";
    char reply[10] = {};
    pollfd readable{fd, POLLIN, 0};
    ASSERT_EQ(::poll(&readable, 1, 1000), 1);
    ASSERT_EQ(::read(fd, reply, sizeof reply), static_cast<ssize_t>(sizeof reply));
    for (const int at : {4, 9}) EXPECT_EQ(reply[at], '\n') << std::string(reply, sizeof reply);
    ::close(fd);
}

}  // namespace

}  // namespace tz4870
