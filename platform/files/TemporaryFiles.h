#pragma once

#include <string>

namespace tz4870 {

// The temporary files this process is writing, so that a signal that ends
// it (Ctrl-C, SIGTERM, SIGHUP) leaves none behind. RemoveAllFromSignal is
// safe in a signal handler; the others are called by the writers.
class TemporaryFiles {
  public:
    // A place in the list for `path`, or -1 when the list is full (the file
    // is then only removed by its writer).
    static int Add(const std::string& path);
    static void Remove(int slot);
    // Unlinks every file still listed; async-signal-safe.
    static void RemoveAllFromSignal();
};

}  // namespace tz4870
