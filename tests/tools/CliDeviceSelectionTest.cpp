/*
 * Runs tz4870-cli as child processes and checks exit status, stdout and stderr. Most tests share a
 * fixture with two running simulators, whose paths reach each command through TZ4870_PORTS; the
 * serial numbers PORT1 and PORT2 follow the order of the paths in that variable. Short commands
 * run to their end through RunCli, while runs that must overlap are held as ChildProcess objects
 * and waited for explicitly. The last two tests need no simulator process, as they expect a usage
 * error with status 2.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/SimulatorProcess.h"

namespace tz4870 {

// Several controllers on one machine, one process each: --device (or
// TZ4870_DEVICE) picks a controller by its listed serial number, and a
// controller in use by one process is busy for the others, never shared.
namespace {

class CliDeviceSelection : public ::testing::Test {
  protected:
    // The two parts differ so that the part name in the output tells which controller answered.
    SimulatorProcess first{"part=TZ48016C-6;volts=1;seed=3"};
    SimulatorProcess second{"part=TZ48078C-1;volts=-2;seed=4"};
    // Declared after both simulators because members are initialised in declaration order and this
    // one reads their paths.
    std::string ports = "TZ4870_PORTS=" + first.path + ":" + second.path;

    // rfind with position 0 returns 0 only when the path starts with "/dev/". A fatal failure here
    // keeps the test body from running against a simulator that gave no terminal.
    void SetUp() override {
        ASSERT_EQ(first.path.rfind("/dev/", 0), 0u);
        ASSERT_EQ(second.path.rfind("/dev/", 0), 0u);
    }
};

struct SelectionCase {
    std::vector<std::string> args;
    std::string device;  // TZ4870_DEVICE, when not empty
    std::string part;
};

// The fixture already derives from Test, so the parameter comes through WithParamInterface;
// TestWithParam would bring in a second Test base.
class DeviceSelected : public CliDeviceSelection, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(DeviceSelected, IdentifyFindsTheNamedController) {
    std::vector<std::string> environment{ports};
    // With an empty device the variable is left out altogether, not passed with an empty value.
    if (!GetParam().device.empty()) environment.push_back("TZ4870_DEVICE=" + GetParam().device);
    std::vector<std::string> args{"identify"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    const CliResult result = RunCli(args, environment);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("part: " + GetParam().part + "\n"), std::string::npos) << result.out;
}

// With no choice made, the first port is taken. The last case sets both: --device PORT1 wins over
// TZ4870_DEVICE=PORT2, so TZ48016C-6 answers.
INSTANTIATE_TEST_SUITE_P(Selections, DeviceSelected,
                         ::testing::Values(SelectionCase{{}, "", "TZ48016C-6"},
                                           SelectionCase{{"--device", "PORT2"}, "", "TZ48078C-1"},
                                           SelectionCase{{"--device=PORT1"}, "", "TZ48016C-6"},
                                           SelectionCase{{}, "PORT2", "TZ48078C-1"},
                                           SelectionCase{{"--device", "PORT1"}, "PORT2", "TZ48016C-6"}));

TEST_F(CliDeviceSelection, AnUnknownSerialNumberFindsNoController) {
    const CliResult result = RunCli({"capture", "-n", "3", "--device", "PORT7"}, {ports});
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.err,
              "No device detected\nno device has the serial number 'PORT7' (see tz4870-cli list)\n");
    EXPECT_EQ(result.out, "");
}

// Two logs at once, one board each, as two users of one machine would run them.
TEST_F(CliDeviceSelection, TwoProcessesLogTwoBoardsAtOnce) {
    // The process id keeps test programs running at the same time out of each other's folder.
    const auto folder = std::filesystem::temp_directory_path() / ("tz4870-two-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto log = [&](const std::string& device) {
        return std::vector<std::string>{TZ4870_CLI, "log", "-o",       (folder / (device + ".adc")).string(),
                                        "--points", "40",  "--period", "5",
                                        "--device", device};
    };
    // Both children are started before either is waited for, so the runs overlap: 40 points 5 ms
    // apart take about 200 ms each.
    ChildProcess one(log("PORT1"), {ports});
    ChildProcess two(log("PORT2"), {ports});
    EXPECT_EQ(one.Wait(kProcessLimit), 0) << one.err;
    EXPECT_EQ(two.Wait(kProcessLimit), 0) << two.err;
    for (const auto& [device, part] : {std::pair{"PORT1", "TZ48016C-6"}, std::pair{"PORT2", "TZ48078C-1"}}) {
        std::ifstream in(folder / (std::string(device) + ".adc"));
        std::string header;
        std::getline(in, header);
        // The log's first line starts with the part name, which shows that each file came from its
        // own board.
        EXPECT_EQ(header.rfind(part, 0), 0u) << device << ": " << header;
    }
    std::filesystem::remove_all(folder);
}

// While one process captures from the first controller, the others see it
// busy: the search passes over it to the second, list says why and who holds
// it, and naming it gives the open error with the port and the reason.
TEST_F(CliDeviceSelection, AControllerInUseIsBusyForOtherProcesses) {
    // The count is far too large to finish during the test, so the port stays held until the
    // signal below.
    ChildProcess capture({TZ4870_CLI, "capture", "-n", "100000000", "--device", "PORT1"}, {ports});
    // A first sample proves that the capture has opened the port; without this wait the commands
    // below could get there first.
    ASSERT_TRUE(capture.ReadLine(kProcessLimit).has_value()) << capture.err;
    const std::string busy = "device busy on " + first.path + ": held by tz4870-cli (process " +
                             std::to_string(capture.Pid()) + ")";

    // TZ4870_DEVICE does not narrow the listing: both ports appear, and a busy one still leaves
    // status 0.
    const CliResult list = RunCli({"list"}, {ports, "TZ4870_DEVICE=PORT1"});
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.out, "PORT1\t" + first.path + "\tcannot be opened: " + busy + "\nPORT2\t" + second.path +
                            "\tcontroller with TZ48078C-1\n");

    const CliResult search = RunCli({"identify"}, {ports});
    EXPECT_EQ(search.status, 0) << search.err;
    EXPECT_NE(search.out.find("serial: PORT2\npart: TZ48078C-1\n"), std::string::npos) << search.out;

    const CliResult named = RunCli({"identify", "--device", "PORT1"}, {ports});
    EXPECT_EQ(named.status, 5);
    EXPECT_EQ(named.err, "Error opening device\n" + busy + "\n");
    EXPECT_EQ(named.out, "");

    capture.Signal(SIGTERM);
    // The signal only asks the process to end; waiting for its exit makes sure the port is free
    // before the next command tries it.
    capture.Wait(kProcessLimit);
    const CliResult released = RunCli({"identify", "--device", "PORT1"}, {ports});
    EXPECT_EQ(released.status, 0) << released.err;
}

TEST(CliDeviceOption, NeedsASerialNumber) {
    for (const std::string command : {"identify", "capture", "log"}) {
        const CliResult result = RunCli({command, "--device"}, {"TZ4870_SIMULATE=1"});
        EXPECT_EQ(result.status, 2) << command;
        EXPECT_EQ(result.err,
                  "tz4870-cli " + command + ": --device needs a serial number (see tz4870-cli list)\n");
    }
}

TEST(CliBaudSetting, AnUnsupportedRateIsAUsageError) {
    // 9601 is a well-formed number just beside the common rate 9600, so the refusal is about the
    // rate and not the spelling.
    const CliResult result = RunCli({"identify"}, {"TZ4870_BAUD=9601"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err.rfind("TZ4870_BAUD: '9601' is not a rate", 0), 0u) << result.err;
}

}  // namespace

}  // namespace tz4870
