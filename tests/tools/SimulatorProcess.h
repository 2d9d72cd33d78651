#pragma once

#include <csignal>
#include <string>
#include <vector>

#include "tests/tools/ChildProcess.h"

namespace tz4870 {

// Only a guard against hangs; every run here takes well under it.
inline constexpr std::chrono::milliseconds kProcessLimit{15000};

// hx814-sim serving one controller for as long as the test holds it.
struct SimulatorProcess {
    ChildProcess process;
    std::string path;

    explicit SimulatorProcess(const std::string& configuration)
        : process({TZ4870_HX814_SIM, configuration}, {}) {
        path = process.ReadLine(kProcessLimit).value_or("");
    }
    ~SimulatorProcess() {
        process.Signal(SIGTERM);
        process.Wait(kProcessLimit);
    }
};

struct CliResult {
    int status = -100;
    std::string out;
    std::string err;
};

// tz4870-cli run to its end with the TZ4870_ settings given and no others.
inline CliResult RunCli(const std::vector<std::string>& args, const std::vector<std::string>& environment) {
    std::vector<std::string> argv{TZ4870_CLI};
    argv.insert(argv.end(), args.begin(), args.end());
    ChildProcess cli(argv, environment);
    CliResult result;
    result.status = cli.Wait(kProcessLimit).value_or(-100);
    result.out = cli.out;
    result.err = cli.err;
    return result;
}

}  // namespace tz4870
