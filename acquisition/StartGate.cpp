/*
 * Holds workers until arrivals reach the expected parties, the gate opens or the wait times out.
 */
#include "acquisition/StartGate.h"

namespace tz4870 {

StartGate::StartGate(int parties) : parties(parties) {}

void StartGate::Arrive() {
    std::unique_lock guard(mutex);
    ++arrived;
    changed.notify_all();
    changed.wait_for(guard, kLongestWait, [this] { return AllThere(); });
}

void StartGate::Withdraw() {
    {
        std::lock_guard guard(mutex);
        // With 3 parties and 2 arrived, this frees both waiters.
        --parties;
    }
    changed.notify_all();
}

void StartGate::Open() {
    {
        std::lock_guard guard(mutex);
        open = true;
    }
    changed.notify_all();
}

}  // namespace tz4870
