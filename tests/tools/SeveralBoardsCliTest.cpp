#include <gtest/gtest.h>

#include <csignal>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/ChildProcess.h"
#include "tests/tools/SimulatorProcess.h"

namespace tz4870 {

// Several controllers in one process: the simulation of several, and
// tz4870-cli reading them together, in-process and through hx814-sim.
namespace {

const std::vector<std::string> kConfigs = {
    "part=TZ48016C-6;seed=1;clock=virtual;signal=sine;freq=50;amp=1;offset=0",
    "part=TZ48018C-8;seed=2;clock=virtual;noise=2000",
    "part=TZ48010C-2;seed=3;clock=virtual;drift=50000",
};

std::string Joined(const std::vector<std::string>& configs) {
    std::string joined;
    for (const auto& config : configs) joined += (joined.empty() ? "" : "|") + config;
    return joined;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// hx814-sim serving several controllers, one terminal each.
struct SimulatorsProcess {
    ChildProcess process;
    std::vector<std::string> paths;

    SimulatorsProcess(const std::vector<std::string>& arguments, std::size_t terminals)
        : process(Arguments(arguments), {}) {
        for (std::size_t i = 0; i < terminals; ++i)
            paths.push_back(process.ReadLine(kProcessLimit).value_or(""));
    }
    ~SimulatorsProcess() {
        process.Signal(SIGTERM);
        process.Wait(kProcessLimit);
    }
    std::string Ports() const {
        std::string ports;
        for (const auto& path : paths) ports += (ports.empty() ? "" : ":") + path;
        return "TZ4870_PORTS=" + ports;
    }

    static std::vector<std::string> Arguments(const std::vector<std::string>& arguments) {
        std::vector<std::string> argv{TZ4870_HX814_SIM};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return argv;
    }
};

TEST(SeveralBoardsSimulation, EveryControllerIsListedInTheOrderGiven) {
    const CliResult list = RunCli({"list"}, {"TZ4870_SIMULATE=" + Joined(kConfigs)});
    ASSERT_EQ(list.status, 0) << list.err;
    const auto lines = Lines(list.out);
    ASSERT_EQ(lines.size(), 3u) << list.out;
    EXPECT_EQ(lines[0], "HXSIM0001\tHX814 USB-SPI (simulated)\tcontroller with TZ48016C-6");
    EXPECT_EQ(lines[1], "HXSIM0002\tHX814 USB-SPI (simulated)\tcontroller with TZ48018C-8");
    EXPECT_EQ(lines[2], "HXSIM0003\tHX814 USB-SPI (simulated)\tcontroller with TZ48010C-2");

    const CliResult bad = RunCli({"list"}, {"TZ4870_SIMULATE=1|fault=melt"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("controller 2 (HXSIM0002): unknown fault 'melt'"), std::string::npos) << bad.err;
}

// Each controller of the list has its own board, noise and clock: read
// alone from the list it serves exactly what its configuration serves as
// the only controller.
TEST(SeveralBoardsSimulation, EachControllerServesWhatItServesAlone) {
    for (std::size_t i = 0; i < kConfigs.size(); ++i) {
        const std::string serial = "HXSIM000" + std::to_string(i + 1);
        const CliResult fromList =
            RunCli({"capture", "-n", "200", "--device", serial}, {"TZ4870_SIMULATE=" + Joined(kConfigs)});
        const CliResult alone = RunCli({"capture", "-n", "200"}, {"TZ4870_SIMULATE=" + kConfigs[i]});
        ASSERT_EQ(fromList.status, 0) << fromList.err;
        ASSERT_EQ(alone.status, 0) << alone.err;
        EXPECT_EQ(fromList.out, alone.out) << serial;
        EXPECT_EQ(Lines(alone.out).size(), 200u);
    }
}

// One hx814-sim, several terminals: every controller answers on its own
// path, and one that unplugs hangs up its line while the others serve on.
TEST(SeveralBoardsSimulation, OneSimulatorServesSeveralTerminals) {
    SimulatorsProcess sims({"part=TZ48016C-6|part=TZ48018C-8", "part=TZ48010C-2;fault=unplug:5"}, 3);
    ASSERT_EQ(sims.paths.size(), 3u);
    for (const auto& path : sims.paths) ASSERT_EQ(path.rfind("/dev/", 0), 0u) << path;
    EXPECT_NE(sims.paths[0], sims.paths[1]);
    EXPECT_NE(sims.paths[1], sims.paths[2]);

    const CliResult list = RunCli({"list"}, {sims.Ports()});
    ASSERT_EQ(list.status, 0) << list.err;
    const auto lines = Lines(list.out);
    ASSERT_EQ(lines.size(), 3u) << list.out;
    EXPECT_NE(lines[0].find("controller with TZ48016C-6"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("controller with TZ48018C-8"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("controller with TZ48010C-2"), std::string::npos) << lines[2];

    const CliResult unplugged = RunCli({"capture", "-n", "20", "--device", "PORT3"}, {sims.Ports()});
    EXPECT_EQ(unplugged.status, 6) << unplugged.err;
    const CliResult others = RunCli({"capture", "-n", "20", "--device", "PORT2"}, {sims.Ports()});
    EXPECT_EQ(others.status, 0) << others.err;
    EXPECT_EQ(Lines(others.out).size(), 20u);
}

}  // namespace

}  // namespace tz4870
