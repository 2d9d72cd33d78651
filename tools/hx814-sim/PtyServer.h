#pragma once

#include <csignal>
#include <string>

#include "sim/SimClock.h"
#include "sim/VirtualController.h"
#include "tools/hx814-sim/ReplyPump.h"

namespace tz4870 {

// Serves one virtual controller on a pseudo-terminal, in real time, so that
// programs reach it through the serial backend exactly as a USB adapter.
class PtyServer {
  public:
    // Throws std::runtime_error when no pseudo-terminal can be had.
    explicit PtyServer(VirtualController& controller);
    ~PtyServer();

    PtyServer(const PtyServer&) = delete;
    PtyServer& operator=(const PtyServer&) = delete;

    // Reply bytes owed (on the wire and queued in the controller) at which
    // the server stops taking commands until the program reads.
    static constexpr std::size_t kMostOwedBytes = ReplyPump::kMaxOutgoing;

    const std::string& Path() const { return path; }
    // Serves until `stop` becomes non-zero (a signal handler sets it) or the
    // controller's unplug fault fires. SIGINT and SIGTERM must be blocked by
    // the caller; they are let through only while waiting.
    void Serve(const volatile std::sig_atomic_t& stop);

  private:
    void Write();

    VirtualController& controller;
    SimClock clock{SimClock::Mode::Real};
    ReplyPump pump{controller, [this] { return clock.NowUs(); }};
    int master = -1;
    // Held open so that the terminal keeps its raw settings and the master
    // sees no hang-up while the program has the port closed (as during a reset).
    int slave = -1;
    std::string path;
    std::string outgoing;
};

}  // namespace tz4870
