/*
 * Drives the display tick, with a depth counter that lets pauses nest.
 */
#include "app/DisplayTimer.h"

#include <QTimerEvent>

namespace tz4870 {

void DisplayTimer::Start() {
    if (!stoppedForGood) timer.start(kPeriodMs, Qt::PreciseTimer, &receiver);
}

void DisplayTimer::StopForGood() {
    stoppedForGood = true;
    Stop();
}

bool DisplayTimer::IsTick(const QTimerEvent& event) const {
    return timer.isActive() && event.timerId() == timer.timerId();
}

DisplayTimer::Pause::Pause(DisplayTimer& timer) : timer(timer) {
    ++timer.pauseDepth;
    timer.Stop();
}

DisplayTimer::Pause::~Pause() {
    // Going from 2 to 1 starts nothing; from 1 to 0 starts the timer.
    if (--timer.pauseDepth == 0 && restart) timer.Start();
}

}  // namespace tz4870
