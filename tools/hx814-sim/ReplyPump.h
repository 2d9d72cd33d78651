#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "sim/VirtualController.h"

namespace tz4870 {

// Moves the controller's replies onto the wire as they fall due and tells the
// server how long it may sleep before the next one does.
class ReplyPump {
  public:
    // Bytes waiting for the terminal to take them, at most; far more than
    // any exchange of the protocol has on its way.
    static constexpr std::size_t kMaxOutgoing = 65536;

    using Clock = std::function<std::int64_t()>;

    ReplyPump(VirtualController& controller, Clock nowUs);

    // Appends every byte due by now to `outgoing`; returns the microseconds
    // until the next byte falls due, or -1 when none is on its way.
    std::int64_t Pump(std::string& outgoing);

  private:
    VirtualController& controller;
    Clock nowUs;
};

}  // namespace tz4870
