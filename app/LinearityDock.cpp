/*
 * Builds the linearity panel and hands it the displayed codes, with a sample rate only when the
 * times allow one.
 */
#include "app/LinearityDock.h"

#include <algorithm>

#include "analysis/SampleIntervals.h"
#include "session/CaptureSession.h"

namespace tz4870 {

// Must return a LinearityPanel, since Panel() casts the base pointer to that type unchecked.
AnalysisPanel* LinearityDock::Create(Shell& shell, QWidget& client) {
    return new LinearityPanel(shell, &client);
}

void LinearityDock::Feed(const DisplaySnapshot& snapshot, const DisplayModel& model, Clock::time_point now) {
    const auto& stamps = snapshot.stamps;
    // One negative stamp makes the whole set untimed, and the rate is then passed as 0. The
    // emptiness test is needed because all_of is true for an empty range.
    const bool timed = !stamps.empty() && stamps.size() == snapshot.samples.size() &&
                       std::all_of(stamps.begin(), stamps.end(), [](std::int64_t s) { return s >= 0; });
    const double rate = timed ? MeasureSampleIntervals(stamps).sampleRateHz : 0.0;
    Panel()->Analyse(CodesOf(snapshot), model.resolutionBits, rate, now);
}

}  // namespace tz4870
