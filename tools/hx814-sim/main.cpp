#include <csignal>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <exception>
#include <string>

#include "platform/files/StandardOutput.h"
#include "sim/SimulationConfig.h"
#include "sim/VirtualController.h"
#include "tools/hx814-sim/PtyServer.h"

using namespace tz4870;

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void OnStopSignal(int) {
    stopRequested = 1;
}

constexpr const char* kUsage =
    "usage: hx814-sim [CONFIGURATION]\n\n"
    "Serves one simulated HX814 controller with its demo board on a pseudo-terminal\n"
    "and prints the terminal's path as the first line on stdout. Serves until\n"
    "SIGINT or SIGTERM. Point the program at it with TZ4870_PORTS=<path>.\n\n"
    "CONFIGURATION is what TZ4870_SIMULATE takes: 1 (the default board) or\n"
    "key=value pairs separated by ';': part, board, volts, noise (uV rms),\n"
    "drift (uV/s), mains (uV), convert (us per conversion), seed, fault\n"
    "(comma-separated). See the README.\n\n"
    "\"--\" before CONFIGURATION ends the options. Exit status: 0 when stopped,\n"
    "2 for a configuration it cannot serve, 8 when the path cannot be written.\n";

// The exit status when the path or a text cannot be written to stdout.
constexpr int kExitOutput = 8;

}  // namespace

int main(int argc, char** argv) {
    // "--" ends the options: the configuration after it is taken as it is.
    const bool optionsEnded = argc >= 2 && std::strcmp(argv[1], "--") == 0;
    const int first = optionsEnded ? 2 : 1;
    if (argc - first > 1) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string argument = argc > first ? argv[first] : "1";
    if (!optionsEnded && (argument == "--help" || argument == "-h")) {
        std::fputs(kUsage, stdout);
        return FinishStandardOutput("hx814-sim") ? 0 : kExitOutput;
    }
    if (!optionsEnded && argument == "--version") {
        std::puts("hx814-sim " TZ4870_VERSION);
        return FinishStandardOutput("hx814-sim") ? 0 : kExitOutput;
    }
    try {
        const SimulationConfig config = SimulationConfig::Parse(argument);
        if (config.faults.noDevice || config.faults.openFailAfter >= 0 || config.faults.silentOpens >= 0) {
            std::fputs("hx814-sim: the faults nodevice, openfail and silent cannot be served on a terminal\n",
                       stderr);
            return 2;
        }
        VirtualController controller(config);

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

        PtyServer server(controller);
        std::printf("%s\n", server.Path().c_str());
        // The path is the one thing a caller needs: without it, serving is
        // of no use to anyone.
        if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
            std::fprintf(stderr, "hx814-sim: cannot write standard output: %s\n", std::strerror(errno));
            return kExitOutput;
        }
        server.Serve(stopRequested);
        if (controller.Unplugged()) {
            std::fprintf(stderr, "hx814-sim: unplugged after %lld samples\n",
                         static_cast<long long>(controller.SamplesServed()));
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "hx814-sim: %s\n", error.what());
        return 2;
    }
    return 0;
}
