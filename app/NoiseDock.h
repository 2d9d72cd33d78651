#pragma once

#include <string>
#include <utility>

#include "ui/NoiseAnalysisPanel.h"

class QWidget;

namespace tz4870 {

class CaptureSession;
class DisplayTimer;
class Shell;
struct DisplayModel;

// The noise analysis panel docked at the right of the window's client area:
// created when first opened, analysing the display window while open, and
// printing its own page.
class NoiseDock {
  public:
    // `printLandscape` is the window's orientation, which a print updates;
    // boxes are owned by `window`; printing pauses `timer`.
    NoiseDock(Shell& shell, QWidget& window, DisplayTimer& timer, const CaptureSession& session,
              std::string supportAddress, bool& printLandscape);

    // Null until first opened.
    NoiseAnalysisPanel* Panel() const { return panel; }
    bool IsOpen() const;
    // Opens the panel in `client`, or closes it; true when it is now open.
    bool Toggle(QWidget& client);
    // Places the open panel at the right; returns the width left to the plots.
    int Layout(int width, int height);
    // The client height the open panel needs: its own and the margins the
    // layout keeps above and below it.
    static constexpr int kMinimumClientHeight = 65 + NoiseAnalysisPanel::kMinimumHeight;
    // Analyses the display window when due, or at once when no run is
    // adding samples.
    void Update(const DisplayModel& model);
    // Where the samples come from, for the exported picture: a data file's
    // name, or "live".
    void SetSource(std::string shown) { source = std::move(shown); }

  private:
    void Print();

    Shell& shell;
    QWidget& window;
    DisplayTimer& timer;
    const CaptureSession& session;
    std::string supportAddress;
    bool& printLandscape;
    NoiseAnalysisPanel* panel = nullptr;
    std::string source = "live";
};

}  // namespace tz4870
