#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace tz4870 {

// What ends the controller link's waits early: the reset's pauses, the
// resynchronisation's wait for the greeting and its polls of the receive
// queue. A stopper on another thread (Pause, Cancel, closing the window)
// requests it and every such wait ends at once; the link then gives up what
// it was doing (StoppedException) instead of finishing seconds of waiting.
// A script's Ctrl+C, which only the waiting thread can notice, comes in
// through the poll.
//
// Thread rules: Request, Clear and Requested may be called from any thread;
// SetPoll and WaitFor from the thread that uses the link.
class LinkStop {
  public:
    // How often a wait asks the poll.
    static constexpr std::chrono::milliseconds kPollInterval{20};

    void Request();
    // Before a run: the last run's stop no longer stands.
    void Clear();
    bool Requested() const;
    // Asked every kPollInterval while a wait lasts, on the waiting thread;
    // true requests the stop. Empty for none.
    void SetPoll(std::function<bool()> poll);

    // Waits `duration` of real time, or less when the stop is requested (or
    // the poll asks for it) meanwhile. False when stopped.
    bool WaitFor(std::chrono::milliseconds duration);
    // The poll's answer now (a wait that takes no real time asks it too).
    bool Polled();

  private:
    mutable std::mutex mutex;
    std::condition_variable changed;
    bool requested = false;
    std::function<bool()> poll;
};

}  // namespace tz4870
