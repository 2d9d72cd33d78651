#pragma once

#include <QProgressBar>
#include <chrono>
#include <cstdint>

namespace tz4870 {

// Below the main window's client area while a logging run lasts: the points
// written of the run's points and the time left. It keeps the run's own
// settings, since the Data Logging dialog's may change while the run lasts.
class LogProgressBar : public QProgressBar {
    Q_OBJECT

  public:
    explicit LogProgressBar(QWidget* parent);

    void Start(std::int32_t points, std::int32_t samplePeriodMs);
    void Show(std::int64_t written);

  private:
    std::chrono::steady_clock::time_point started;
    std::int32_t points = 0;
    std::int32_t samplePeriodMs = 0;
};

}  // namespace tz4870
