#pragma once

#include <signal.h>

namespace tz4870 {

// SIGINT (a user) and SIGTERM (a service manager, a shell's kill) end a
// command's run the way its Cancel or stop would, for as long as the guard
// lives: the command looks at Interrupted() and ends the run itself, so
// that whatever it writes is left whole. One guard at a time.
class InterruptGuard {
  public:
    InterruptGuard();
    ~InterruptGuard();

    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

    static bool Interrupted();

  private:
    struct sigaction previousInterrupt = {};
    struct sigaction previousTerminate = {};
};

}  // namespace tz4870
