#pragma once

#include <csignal>

namespace tz4870 {

// SIGINT (a user) and SIGTERM (a service manager, a shell's kill) cancel a
// logging run as the Cancel button would, for as long as the guard lives:
// the file keeps what was read. Outside it the process-wide handlers of
// PortSignals apply again.
class InterruptGuard {
  public:
    InterruptGuard();
    ~InterruptGuard();

    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

    // A signal has come since the guard was made.
    static bool Interrupted();

  private:
    struct sigaction previousInterrupt = {};
    struct sigaction previousTerminate = {};
};

}  // namespace tz4870
