/*
 * Runs the serving loop: each round asks every server what it waits for, sleeps once for all of
 * them, then hands each the events found on its own terminal.
 */
#include "tools/hx814-sim/ServeTerminals.h"

#include <poll.h>

#include <algorithm>
#include <cstdint>

namespace tz4870 {

void ServeTerminals(const std::vector<std::unique_ptr<PtyServer>>& servers,
                    const volatile std::sig_atomic_t& stop) {
    sigset_t waiting;
    ::sigprocmask(SIG_SETMASK, nullptr, &waiting);
    ::sigdelset(&waiting, SIGINT);
    ::sigdelset(&waiting, SIGTERM);
    std::vector<pollfd> waiters(servers.size());
    const auto allHungUp = [&] {
        return std::all_of(servers.begin(), servers.end(),
                           [](const auto& server) { return server->HungUp(); });
    };
    while (stop == 0 && !allHungUp()) {
        std::int64_t waitUs = 1'000'000;
        for (std::size_t i = 0; i < servers.size(); ++i) waiters[i] = servers[i]->Prepare(waitUs);
        // Prepare may just have hung up the last line; without this check the loop would sleep a
        // full second on nothing.
        if (allHungUp()) break;
        // Splits microseconds: 250000 becomes 0 s and 250000000 ns.
        const timespec timeout{static_cast<time_t>(waitUs / 1000000),
                               static_cast<long>(waitUs % 1000000) * 1000};
        // A timeout or a signal leaves nothing to receive.
        if (::ppoll(waiters.data(), waiters.size(), &timeout, &waiting) <= 0) continue;
        for (std::size_t i = 0; i < servers.size(); ++i) servers[i]->Receive(waiters[i].revents);
    }
}

}  // namespace tz4870
