/*
 * Builds the sine panel and hands it the snapshot's codes and time stamps with the model's
 * resolution in bits.
 */
#include "app/SineDock.h"

#include "session/CaptureSession.h"

namespace tz4870 {

AnalysisPanel* SineDock::Create(Shell& shell, QWidget& client) {
    return new SinePanel(shell, &client);
}

void SineDock::Feed(const DisplaySnapshot& snapshot, const DisplayModel& model, Clock::time_point now) {
    Panel()->Analyse(CodesOf(snapshot), snapshot.stamps, model.resolutionBits, now);
}

}  // namespace tz4870
