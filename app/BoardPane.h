#pragma once

#include <QFrame>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/BoardSettings.h"
#include "app/PlotFeed.h"
#include "display/DisplayModel.h"
#include "plot/Color.h"
#include "plot/HistogramPlot.h"
#include "plot/LinePlot.h"
#include "session/CaptureSession.h"

class QLabel;

namespace tz4870 {

class PlotPanel;
class StartGate;
class UsbDriver;

// One further board of the window when several controllers are attached:
// its part name, trace, histogram and status line (DC, RMS, samples), on a
// capture session of its own narrowed to the board's serial number. The
// window's first board keeps the window's own layout; each further one is a
// pane. A failure shows in the pane and leaves the other boards running; an
// idle pane without its board looks for it again.
//
// Thread rules: everything on the window's thread; the session's worker
// reports its failure through OnWorkerError, posted here.
class BoardPane : public QFrame, public WorkerErrorSink {
    Q_OBJECT

  public:
    BoardPane(std::shared_ptr<UsbDriver> driver, std::string serial, QWidget* parent);
    ~BoardPane() override;

    const std::string& Serial() const { return serial; }
    CaptureSession& Session() { return session; }
    // A collection or a logging run is going on.
    bool Collecting() const { return session.Collecting(); }
    // What the pane shows now, for the tests: its title and status line.
    QString TitleText() const;
    QString StatusText() const;
    QString ErrorText() const;

    void SetSelected(bool selected);
    void SetColors(const Color& back, const Color& axes, const Color& plot, const Color& print);
    void SetShown(bool linePlot, bool histogram);
    // The pane's own reference (none: its part's default) and bin width.
    const BoardSettings& Settings() const { return settings; }
    void SetSettings(BoardSettings chosen);
    // The reference its codes are shown and logged at.
    double RefVoltage() const;
    int ResolutionBits() const;

    // Collect and Pause, as the window's button does for its own board;
    // `gate` (Collect All) holds the start until every board has been reset.
    void Collect(const std::shared_ptr<StartGate>& gate = nullptr);
    void Pause();
    void Reset();
    // Data Logging of this board into `path`, as the window logs its own
    // board: the header at the pane's reference, `points` at `periodMs`. The
    // end (complete, or why not) shows in the pane. False when the run could
    // not start (the reason shown in the pane).
    bool StartLog(const std::filesystem::path& path, std::int32_t points, std::int32_t periodMs,
                  const std::shared_ptr<StartGate>& gate = nullptr);
    bool Logging() const { return session.CurrentLogRun().Active(); }
    // A message the pane shows (a run's end), or empty.
    QString NoticeText() const;
    // The window's tick: the display in `units`, the link looked for while idle.
    void Tick(DisplayUnits units, bool fullscale);

    void OnWorkerError(const WorkerError& error) noexcept override;
    // What the board's codes are worth in `units`, at the pane's reference.
    DisplayModel Model(DisplayUnits units) const;

  signals:
    // The user clicked the pane (or one of its plots).
    void Chosen();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void ShowBoard();
    void ShowError(const QString& text);
    void FollowLog();
    bool EnsureLink();

    std::string serial;
    CaptureSession session;
    LinePlot linePlot;
    HistogramPlot histogramPlot;
    PlotFeed feed{linePlot, histogramPlot};
    QLabel* title = nullptr;
    QLabel* status = nullptr;
    QLabel* error = nullptr;
    PlotPanel* linePanel = nullptr;
    PlotPanel* histogramPanel = nullptr;
    bool showLinePlot = true;
    bool showHistogram = true;
    // The next tick draws even while idle: the display was emptied or is to
    // be shown another way.
    bool emptied = true;
    BoardSettings settings;
};

}  // namespace tz4870
