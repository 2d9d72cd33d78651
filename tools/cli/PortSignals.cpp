#include "tools/cli/PortSignals.h"

#include <csignal>
#include <initializer_list>

#include "platform/files/TemporaryFiles.h"
#include "platform/usb/ExclusiveLines.h"

namespace tz4870 {

namespace {

extern "C" void OnEndingSignal(int signal) {
    ExclusiveLines::ReleaseAllFromSignal();
    // An output file half written (export, plot, report) leaves no
    // temporary file behind.
    TemporaryFiles::RemoveAllFromSignal();
    // SA_RESETHAND has put the default action back: raised again, the
    // signal ends the process as it would have without this handler.
    std::raise(signal);
}

}  // namespace

void ReleasePortsOnSignals() {
    struct sigaction action = {};
    action.sa_handler = OnEndingSignal;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        // A signal the caller ignores (nohup's SIGHUP, a background job's
        // SIGINT) stays ignored.
        struct sigaction current = {};
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
}

}  // namespace tz4870
