#pragma once

namespace tz4870 {

// Installs, for the life of the process, handlers of the signals that end
// a command from outside (SIGINT, SIGTERM, SIGHUP, and SIGPIPE when the
// reader of its output goes away, as `| head` does): each clears the
// exclusive flag of every serial line still held, removes the temporary
// files of the outputs being written, and then ends the process
// by the same signal, so that the shell sees the usual status and the next
// command can open the port. A command that handles a signal itself (log)
// puts its own handler in place for as long as it needs it. A signal the
// process inherited as ignored stays ignored.
void ReleasePortsOnSignals();

}  // namespace tz4870
