#pragma once

#include <QBasicTimer>

class QObject;
class QTimerEvent;

namespace tz4870 {

// The window's display timer, stopped for modal or long work. Qt's modal
// loops deliver timer events, so a tick under an open box could poll for a
// controller or write a log batch behind the user's back.
class DisplayTimer {
  public:
    static constexpr int kPeriodMs = 15;

    // Ticks are delivered to `receiver` as timer events.
    explicit DisplayTimer(QObject& receiver) : receiver(receiver) {}

    // Unless stopped for good.
    void Start();
    void Stop() { timer.stop(); }
    // At shutdown: no pause ending afterwards starts it again.
    void StopForGood();
    bool IsRunning() const { return timer.isActive(); }
    bool IsTick(const QTimerEvent& event) const;

    // Stops the timer for its lifetime and starts it again at the end,
    // unless an enclosing pause will, or the work asks to leave it stopped.
    class Pause {
      public:
        explicit Pause(DisplayTimer& timer);
        ~Pause();
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;
        void LeaveStopped() { restart = false; }

      private:
        DisplayTimer& timer;
        bool restart = true;
    };

  private:
    QObject& receiver;
    QBasicTimer timer;
    int pauseDepth = 0;
    bool stoppedForGood = false;
};

}  // namespace tz4870
