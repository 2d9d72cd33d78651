/*
 * Records SIGINT or SIGTERM in a flag for the run to poll, and puts the previous handlers back
 * afterwards.
 */
#include "tools/cli/InterruptGuard.h"

namespace tz4870 {

namespace {

// A type that a signal handler may write to.
volatile std::sig_atomic_t interrupted = 0;

extern "C" void OnInterrupt(int) {
    interrupted = 1;
}

}  // namespace

InterruptGuard::InterruptGuard() {
    // Cleared before the handlers go in, so a signal that ended an earlier run does not cancel
    // this one.
    interrupted = 0;
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previousInterrupt);
    sigaction(SIGTERM, &action, &previousTerminate);
}

InterruptGuard::~InterruptGuard() {
    sigaction(SIGINT, &previousInterrupt, nullptr);
    sigaction(SIGTERM, &previousTerminate, nullptr);
}

bool InterruptGuard::Interrupted() {
    return interrupted != 0;
}

}  // namespace tz4870
