#include "tools/hx814-sim/ReplyPump.h"

#include <algorithm>
#include <utility>

namespace tz4870 {

ReplyPump::ReplyPump(VirtualController& controller, Clock nowUs)
    : controller(controller), nowUs(std::move(nowUs)) {}

std::int64_t ReplyPump::Pump(std::string& outgoing) {
    // One reading for both steps: with a second one, a reply falling due
    // between them would be neither taken nor waited for.
    const std::int64_t now = nowUs();
    // A program that stops reading must not make the server hold without
    // bound what a babbling controller keeps sending: past this the bytes
    // wait in the controller, which drops the oldest as a full buffer would.
    char buffer[512];
    std::size_t n;
    while (outgoing.size() < kMaxOutgoing &&
           (n = controller.Take(buffer, std::min(sizeof buffer, kMaxOutgoing - outgoing.size()), now)) > 0) {
        outgoing.append(buffer, n);
    }
    const std::int64_t next = controller.NextArrival(now);
    if (next < 0) return -1;
    return std::max<std::int64_t>(next - now, 0);
}

}  // namespace tz4870
