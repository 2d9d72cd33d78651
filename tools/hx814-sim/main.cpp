#include <csignal>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/StandardOutput.h"
#include "sim/SimulationConfig.h"
#include "sim/VirtualController.h"
#include "tools/hx814-sim/PtyServer.h"
#include "tools/hx814-sim/ServeTerminals.h"

using namespace tz4870;

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void OnStopSignal(int) {
    stopRequested = 1;
}

constexpr const char* kUsage =
    "usage: hx814-sim [CONFIGURATION...]\n\n"
    "Serves simulated HX814 controllers with their demo boards, each on a\n"
    "pseudo-terminal of its own, and prints the terminals' paths on stdout, one\n"
    "per line in the order of the configurations. Serves until SIGINT or SIGTERM.\n"
    "Point the program at them with TZ4870_PORTS=<path>:<path>:...\n\n"
    "CONFIGURATION is what TZ4870_SIMULATE takes: 1 (the default board) or\n"
    "key=value pairs separated by ';': part, board, volts, noise (uV rms),\n"
    "drift (uV/s), mains (uV), convert (us per conversion), seed, fault\n"
    "(comma-separated). Several controllers: several arguments, or\n"
    "configurations separated by '|' as in TZ4870_SIMULATE. See the README.\n\n"
    "\"--\" ends the options: every argument after it is a configuration.\n"
    "Exit status: 0 when stopped, 2 for a configuration it cannot serve, 8 when\n"
    "the paths cannot be written to standard output.\n";

// The exit status when the paths or a text cannot be written to stdout.
constexpr int kExitOutput = 8;

// Every configuration of `arguments`, in order; none at all is the default board.
std::vector<SimulationConfig> Configurations(const std::vector<std::string>& arguments) {
    std::string joined;
    for (const std::string& argument : arguments) joined += (joined.empty() ? "" : "|") + argument;
    return SimulationConfig::ParseList(arguments.empty() ? "1" : joined);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string first = argc >= 2 ? argv[1] : "";
    if (argc == 2 && (first == "--help" || first == "-h")) {
        std::fputs(kUsage, stdout);
        return FinishStandardOutput("hx814-sim") ? 0 : kExitOutput;
    }
    if (argc == 2 && first == "--version") {
        std::puts("hx814-sim " TZ4870_VERSION);
        return FinishStandardOutput("hx814-sim") ? 0 : kExitOutput;
    }
    std::vector<std::string> arguments;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        if (!optionsEnded && std::strcmp(argv[i], "--") == 0) {
            optionsEnded = true;
        } else if (!optionsEnded && argv[i][0] == '-') {
            std::fprintf(stderr, "hx814-sim: unknown option '%s'\n%s", argv[i], kUsage);
            return 2;
        } else {
            arguments.emplace_back(argv[i]);
        }
    }
    try {
        const std::vector<SimulationConfig> configs = Configurations(arguments);
        for (const auto& config : configs) {
            if (config.faults.noDevice || config.faults.openFailAfter >= 0 ||
                config.faults.silentOpens >= 0) {
                std::fputs(
                    "hx814-sim: the faults nodevice, openfail and silent cannot be served on a terminal\n",
                    stderr);
                return 2;
            }
        }
        std::vector<std::unique_ptr<VirtualController>> controllers;
        for (const auto& config : configs) controllers.push_back(std::make_unique<VirtualController>(config));

        sigset_t stopSignals;
        sigemptyset(&stopSignals);
        sigaddset(&stopSignals, SIGINT);
        sigaddset(&stopSignals, SIGTERM);
        sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
        struct sigaction action {};
        action.sa_handler = OnStopSignal;
        sigaction(SIGINT, &action, nullptr);
        sigaction(SIGTERM, &action, nullptr);
        std::signal(SIGPIPE, SIG_IGN);
        // A write past a file-size limit fails (EFBIG) rather than killing
        // the simulator, as in the other programs.
        std::signal(SIGXFSZ, SIG_IGN);

        std::vector<std::unique_ptr<PtyServer>> servers;
        for (auto& controller : controllers) servers.push_back(std::make_unique<PtyServer>(*controller));
        for (const auto& server : servers) std::printf("%s\n", server->Path().c_str());
        // The paths are what a caller needs: without them, serving is of no
        // use to anyone.
        if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
            std::fprintf(stderr, "hx814-sim: cannot write standard output: %s\n", std::strerror(errno));
            return kExitOutput;
        }
        ServeTerminals(servers, stopRequested);
        for (std::size_t i = 0; i < controllers.size(); ++i) {
            if (!controllers[i]->Unplugged()) continue;
            const std::string which = controllers.size() > 1 ? " " + servers[i]->Path() : "";
            std::fprintf(stderr, "hx814-sim:%s unplugged after %lld samples\n", which.c_str(),
                         static_cast<long long>(controllers[i]->SamplesServed()));
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "hx814-sim: %s\n", error.what());
        return 2;
    }
    return 0;
}
