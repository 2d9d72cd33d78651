/*
 * Shows a run's progress, timed from Start on the steady clock, which changes to the system time
 * do not disturb.
 */
#include "app/LogProgressBar.h"

#include <algorithm>

#include "app/LogProgress.h"

namespace tz4870 {

LogProgressBar::LogProgressBar(QWidget* parent) : QProgressBar(parent) {
    setObjectName(QStringLiteral("logProgress"));
    setTextVisible(true);
}

void LogProgressBar::Start(std::int32_t pointCount, std::int32_t periodMs) {
    started = std::chrono::steady_clock::now();
    points = pointCount;
    samplePeriodMs = periodMs;
    // Show reads the three fields set above, so they must be stored first.
    Show(0);
    show();
}

void LogProgressBar::Show(std::int64_t written) {
    // Qt draws a range of 0 to 0 as a busy indicator, hence at least 1.
    const std::int64_t total = std::max<std::int64_t>(points, 1);
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    setRange(0, static_cast<int>(total));
    setValue(static_cast<int>(std::min(written, total)));
    const auto left = LogProgress::TimeLeft(written, points, elapsed, samplePeriodMs);
    setFormat(QString::fromStdString(LogProgress::Text(written, points, left)));
}

}  // namespace tz4870
