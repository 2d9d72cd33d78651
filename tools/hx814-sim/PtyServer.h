#pragma once

#include <poll.h>

#include <cstdint>
#include <string>

#include "sim/SimClock.h"
#include "sim/VirtualController.h"
#include "tools/hx814-sim/ReplyPump.h"

namespace tz4870 {

// Serves one virtual controller on a pseudo-terminal, in real time, so that
// programs reach it through the serial backend exactly as a USB adapter.
// One round of serving is two halves around a wait that ServeTerminals
// makes for every terminal of the process at once.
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
    // How long the line stays up after the unplug fault has fired.
    static constexpr std::int64_t kLingerUs = 500'000;

    const std::string& Path() const { return path; }
    // Moves the replies that are due onto the wire and says what to wait
    // for: the terminal and its events, and in `waitUs` the most
    // microseconds to wait (left alone when nothing is due sooner).
    pollfd Prepare(std::int64_t& waitUs);
    // Takes the commands the wait found.
    void Receive(short revents);
    // The unplug fault has fired and the line has been hung up after the
    // replies served before it: nothing more is served.
    bool HungUp() const { return master < 0; }

  private:
    void Write();
    void HangUp();

    VirtualController& controller;
    SimClock clock{SimClock::Mode::Real};
    ReplyPump pump{controller, [this] { return clock.NowUs(); }};
    int master = -1;
    // Held open so that the terminal keeps its raw settings and the master
    // sees no hang-up while the program has the port closed (as during a reset).
    int slave = -1;
    std::string path;
    std::string outgoing;
    std::int64_t unpluggedAtUs = -1;
};

}  // namespace tz4870
