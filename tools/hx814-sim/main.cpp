/*
 * Turns the command line into simulated controllers, gives each a pseudo-terminal, prints the
 * terminals' paths and then serves until a stop signal comes or every line has hung up. The order
 * matters: configurations are checked before anything is created, signals are set up before the
 * paths are printed, and the paths are flushed before serving starts. A signal handler shares one
 * flag with the serving loop, which is how a signal becomes an ordinary return with status 0.
 */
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

// Written by the handler and read by the serving loop: volatile makes the loop read it afresh each
// round, and sig_atomic_t makes the write whole.
volatile std::sig_atomic_t stopRequested = 0;

// Does nothing but set the flag, since little else is allowed in a signal handler; printing and
// clean-up are left to main.
void OnStopSignal(int) {
    stopRequested = 1;
}

// Printed to stdout when asked for and to stderr after an unknown option.
constexpr const char* kUsage =
    "usage: hx814-sim [CONFIGURATION...]\n\n"
    "Serves simulated HX814 controllers with their demo boards, each on a\n"
    "pseudo-terminal of its own, and prints the terminals' paths on stdout, one\n"
    "per line in the order of the configurations. Serves until SIGINT or SIGTERM.\n"
    "Point the program at them with TZ4870_PORTS=<path>:<path>:...\n\n"
    "CONFIGURATION is what TZ4870_SIMULATE takes: 1 (the default board) or\n"
    "key=value pairs separated by ';'. Several controllers: several arguments,\n"
    "or configurations separated by '|' as in TZ4870_SIMULATE.\n\n"
    "The board and its input:\n"
    "  part=NAME       part name the board reports (default TZ48010C-2)\n"
    "  board=NAME      board name it reports (default the part's board)\n"
    "  volts=V         input voltage (default 2.048)\n"
    "  noise=UV        white Gaussian noise, uV rms (default 500)\n"
    "  drift=UV        slow drift, uV per second (default 0)\n"
    "  mains=UV        50 Hz pickup, uV amplitude (default 0)\n"
    "  convert=US      time of one conversion, 0 to 500000 us (default 0)\n"
    "  seed=N          seed of the noise (same seed, same samples; default 1)\n"
    "  clock=real      always real time here; virtual applies in-process only\n"
    "  fault=LIST      comma-separated faults, below\n\n"
    "A signal instead of the DC input:\n"
    "  signal=SHAPE    dc (default), sine or triangle\n"
    "  freq=HZ         its frequency, above 0 (needed by sine and triangle)\n"
    "  amp=V           its amplitude, peak (default 0)\n"
    "  offset=V        its centre (default the volts setting)\n"
    "  harmonic=K:DBC  distortion of the source, order 2 to 100 at DBC dB\n"
    "                  against the fundamental; comma-separated for several\n"
    "  jitter=US       rms error of each sample's time\n\n"
    "The converter's transfer:\n"
    "  inl=bow:L       a parabola, L LSB at mid-scale (or s:L, an S shape)\n"
    "  carry=B:W       the code below each carry into bit B is W LSB wider\n"
    "                  (-1: missing)\n"
    "  missing=LIST    comma-separated codes the converter never gives\n\n"
    "Faults: nodevice, nocontroller, banner, noprefix, short, split, garbled,\n"
    "late, nolf, long, nul, babble, echo, everyother, unplug:N, hello:K,\n"
    "openfail:N, silent:N.\n\n"
    "The boards, and every key and fault at length: the README, installed as\n"
    "/usr/share/doc/tz4870/README.md.gz (the section The simulated controller).\n\n"
    "\"--\" ends the options: every argument after it is a configuration.\n"
    "Exit status: 0 when stopped, 2 for a configuration it cannot serve, 8 when\n"
    "the paths cannot be written to standard output.\n";

// The exit status when the paths or a text cannot be written to stdout.
constexpr int kExitOutput = 8;

// Every configuration of `arguments`, in order; none at all is the default board.
std::vector<SimulationConfig> Configurations(const std::vector<std::string>& arguments) {
    // Separate arguments and '|' inside one argument end up the same: the arguments "1" and
    // "volts=1|volts=2" are joined to "1|volts=1|volts=2", three configurations.
    std::string joined;
    for (const std::string& argument : arguments) joined += (joined.empty() ? "" : "|") + argument;
    return SimulationConfig::ParseList(arguments.empty() ? "1" : joined);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string first = argc >= 2 ? argv[1] : "";
    // Help and version are recognised only as the sole argument. With anything beside them they
    // reach the loop below, which refuses them as unknown options with status 2.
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
        // Only the first "--" is dropped; a second one is taken as a configuration.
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
        // All configurations are checked before the first controller is made, so one that cannot
        // be served stops the whole run with no path printed. A negative openFailAfter or
        // silentOpens passes.
        for (const auto& config : configs) {
            if (config.faults.noDevice || config.faults.openFailAfter >= 0 ||
                config.faults.silentOpens >= 0) {
                std::fputs(
                    "hx814-sim: the faults nodevice, openfail and silent cannot be served on a terminal\n",
                    stderr);
                return 2;
            }
        }
        // Declared before the servers, and so destroyed after them: each server holds a reference
        // to its controller. The pointers also keep each controller at one address while the
        // vector grows.
        std::vector<std::unique_ptr<VirtualController>> controllers;
        for (const auto& config : configs) controllers.push_back(std::make_unique<VirtualController>(config));

        sigset_t stopSignals;
        sigemptyset(&stopSignals);
        sigaddset(&stopSignals, SIGINT);
        sigaddset(&stopSignals, SIGTERM);
        // Blocked from here on, as ServeTerminals requires. A signal that comes while the
        // terminals are being set up stays pending and is delivered at the first wait, which it
        // ends at once, so the program still leaves through the normal path.
        sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
        struct sigaction action {};
        action.sa_handler = OnStopSignal;
        sigaction(SIGINT, &action, nullptr);
        sigaction(SIGTERM, &action, nullptr);
        // If the reader of the paths has gone, the flush below then fails with EPIPE and the
        // program exits 8 with a message, instead of being killed silently.
        std::signal(SIGPIPE, SIG_IGN);
        // A write past a file-size limit fails (EFBIG) rather than killing
        // the simulator, as in the other programs.
        std::signal(SIGXFSZ, SIG_IGN);

        std::vector<std::unique_ptr<PtyServer>> servers;
        for (auto& controller : controllers) servers.push_back(std::make_unique<PtyServer>(*controller));
        // Printed only once every terminal exists, so a failure to create the third leaves no
        // paths of the first two behind.
        for (const auto& server : servers) std::printf("%s\n", server->Path().c_str());
        // The paths are what a caller needs: without them, serving is of no
        // use to anyone.
        if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
            std::fprintf(stderr, "hx814-sim: cannot write standard output: %s\n", std::strerror(errno));
            return kExitOutput;
        }
        ServeTerminals(servers, stopRequested);
        // Reached after a signal as well as after the last hang-up, so each controller is asked
        // whether its unplug fault fired.
        for (std::size_t i = 0; i < controllers.size(); ++i) {
            if (!controllers[i]->Unplugged()) continue;
            // The path is named only when there are several to tell apart. It carries its own
            // leading space, giving "hx814-sim: unplugged after 5 samples" for one and "hx814-sim:
            // /dev/pts/3 unplugged after 5 samples" among several.
            const std::string which = controllers.size() > 1 ? " " + servers[i]->Path() : "";
            std::fprintf(stderr, "hx814-sim:%s unplugged after %lld samples\n", which.c_str(),
                         static_cast<long long>(controllers[i]->SamplesServed()));
        }
    } catch (const std::exception& error) {
        // A pseudo-terminal that cannot be created ends here too, with the same status 2 as a bad
        // configuration.
        std::fprintf(stderr, "hx814-sim: %s\n", error.what());
        return 2;
    }
    return 0;
}
