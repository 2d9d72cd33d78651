/*
 * Builds the noise panel and hands it each snapshot's raw samples and time stamps with the whole
 * display model.
 */
#include "app/NoiseDock.h"

#include "session/CaptureSession.h"

namespace tz4870 {

AnalysisPanel* NoiseDock::Create(Shell& shell, QWidget& client) {
    return new NoiseAnalysisPanel(shell, &client);
}

void NoiseDock::Feed(const DisplaySnapshot& snapshot, const DisplayModel& model, Clock::time_point now) {
    Panel()->Analyse(snapshot.samples, snapshot.stamps, model, now);
}

}  // namespace tz4870
