#pragma once

#include <csignal>
#include <memory>
#include <vector>

#include "tools/hx814-sim/PtyServer.h"

namespace tz4870 {

// Serves every terminal from the one thread, each waiting only on its own
// controller's replies, until `stop` becomes non-zero (a signal handler
// sets it) or every line has hung up after its unplug fault. SIGINT and
// SIGTERM must be blocked by the caller; they are let through only while
// waiting.
void ServeTerminals(const std::vector<std::unique_ptr<PtyServer>>& servers,
                    const volatile std::sig_atomic_t& stop);

}  // namespace tz4870
