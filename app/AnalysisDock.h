#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "display/DisplayModel.h"
#include "ui/AnalysisPanel.h"

class QString;
class QWidget;

namespace tz4870 {

class AnalysisArea;
struct AnalysisDescriptor;
class CaptureSession;
class DisplayTimer;
class Shell;
struct DisplaySnapshot;

// An analysis panel, a tab of the window's analysis area while open:
// created when first opened, fed the display window while open (at most
// every AnalysisPanel::kInterval during a run, at once otherwise and when a
// choice changes), and printing its own page. Each panel's dock says how it
// is made and what it takes of the samples.
class AnalysisDock {
  public:
    // `printLandscape` is the window's orientation, which a print updates;
    // boxes are owned by `window`; printing pauses `timer`.
    AnalysisDock(Shell& shell, QWidget& window, DisplayTimer& timer, const CaptureSession& session,
                 std::string supportAddress, bool& printLandscape);
    virtual ~AnalysisDock() = default;
    AnalysisDock(const AnalysisDock&) = delete;
    AnalysisDock& operator=(const AnalysisDock&) = delete;

    // The analysis the panel shows.
    virtual const AnalysisDescriptor& Analysis() const = 0;

    bool IsOpen() const { return open; }
    // Opens the panel as the tab `title` of `area`, or closes it; true when
    // it is now open.
    bool Toggle(AnalysisArea& area, const QString& title);
    // Analyses the display window when due, or at once when no run is
    // adding samples.
    void Update(const DisplayModel& model);
    // The board whose display window the panel analyses: the window's own,
    // or with several boards the selected one.
    void SetSession(const CaptureSession& shown) { session = &shown; }
    // Where the samples come from, for the exported picture: a data file's
    // name, or "live".
    void SetSource(std::string shown) { source = std::move(shown); }

  protected:
    using Clock = AnalysisPanel::Clock;

    // A new panel, a child of `client`, whose boxes `shell` shows.
    virtual AnalysisPanel* Create(Shell& shell, QWidget& client) = 0;
    virtual int PanelMinimumHeight() const = 0;
    // Hands the samples of `snapshot` to the panel, which shows what they give.
    virtual void Feed(const DisplaySnapshot& snapshot, const DisplayModel& model, Clock::time_point now) = 0;
    AnalysisPanel* BasePanel() const { return panel; }

    // The display window's codes as the analyses take them, whole codes in
    // 32 bits: a copy of their own for a panel's thread to keep.
    static std::vector<std::int32_t> CodesOf(const DisplaySnapshot& snapshot);

  private:
    void Analyse(const DisplayModel& model);
    void Print();

    Shell& shell;
    QWidget& window;
    DisplayTimer& timer;
    const CaptureSession* session;
    std::string supportAddress;
    bool& printLandscape;
    AnalysisPanel* panel = nullptr;
    bool open = false;
    std::string source = "live";
    // The units of the last update, for an analysis a changed choice asks for.
    DisplayModel model;
};

}  // namespace tz4870
