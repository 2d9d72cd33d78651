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
    char buffer[512];
    std::size_t n;
    while ((n = controller.Take(buffer, sizeof buffer, now)) > 0) outgoing.append(buffer, n);
    const std::int64_t next = controller.NextArrival(now);
    if (next < 0) return -1;
    return std::max<std::int64_t>(next - now, 0);
}

}  // namespace tz4870
