#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace tz4870 {

// Boards read together start together: each board's worker arrives here
// once its controller has been reset, and none reads its first sample until
// every board has arrived, so that the first samples' times lie within a
// command's round trip of each other. A board that fails before it arrives
// withdraws, so that it never holds the others; opening the gate (a run
// cancelled) lets every waiting board through at once.
//
// Thread rules: every call from any thread.
class StartGate {
  public:
    // Longer than any board's reset can take (three resynchronisation
    // attempts and their time-outs): past it the waiting boards go on.
    static constexpr std::chrono::seconds kLongestWait{30};

    explicit StartGate(int parties);

    // This board is ready: waits until every board is ready or has
    // withdrawn, or the gate is opened.
    void Arrive();
    // This board will not arrive.
    void Withdraw();
    void Open();

  private:
    bool AllThere() const { return open || arrived >= parties; }

    mutable std::mutex mutex;
    std::condition_variable changed;
    int parties;
    int arrived = 0;
    bool open = false;
};

}  // namespace tz4870
