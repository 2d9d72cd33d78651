/*
 * Builds one simulated controller from a single configuration argument and serves it on a
 * pseudo-terminal until a signal or the unplug fault ends it. The signals are blocked and their
 * handlers set before the server exists, as Serve requires, and the handler does no more than
 * raise the flag that Serve watches. A bad configuration or a failed terminal arrives as an
 * exception and ends with status 2.
 */
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "sim/SimulationConfig.h"
#include "sim/VirtualController.h"
#include "tools/hx814-sim/PtyServer.h"

using namespace tz4870;

namespace {

// A signal handler may portably write only such a type, and volatile makes Serve's loop read it
// afresh each time.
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
    "(comma-separated). See the README.\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string argument = argc == 2 ? argv[1] : "1";
    if (argument == "--help" || argument == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argument == "--version") {
        std::puts("hx814-sim " TZ4870_VERSION);
        return 0;
    }
    try {
        const SimulationConfig config = SimulationConfig::Parse(argument);
        // For the two counts 0 is already a set fault, so only a negative value passes.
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
        // A signal that comes before Serve waits stays pending and is delivered inside its wait.
        // Unblocked, it could strike between the test of the flag and the wait, and go unnoticed
        // until the wait ended.
        sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
        struct sigaction action {};
        action.sa_handler = OnStopSignal;
        sigaction(SIGINT, &action, nullptr);
        sigaction(SIGTERM, &action, nullptr);
        // If the reader of stdout has gone, printing the path then fails instead of killing the
        // process.
        std::signal(SIGPIPE, SIG_IGN);
        // A write past a file-size limit fails (EFBIG) rather than killing
        // the simulator, as in the other programs.
        std::signal(SIGXFSZ, SIG_IGN);

        // Declared after controller, to which it keeps a reference, so it is destroyed first.
        PtyServer server(controller);
        std::printf("%s\n", server.Path().c_str());
        // Into a pipe stdout is buffered in full, and a program waiting for the path would
        // otherwise get it only at exit.
        std::fflush(stdout);
        server.Serve(stopRequested);
        // Serve also returns after a stop signal; only the unplug is reported, and the status is 0
        // either way.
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
