#pragma once

#include <string>

class QWidget;

namespace tz4870 {

class CaptureSession;
class DisplayTimer;
class NoiseAnalysisPanel;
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
    // Analyses the display window when due, or at once when no run is
    // adding samples.
    void Update(const DisplayModel& model);

  private:
    void Print();

    Shell& shell;
    QWidget& window;
    DisplayTimer& timer;
    const CaptureSession& session;
    std::string supportAddress;
    bool& printLandscape;
    NoiseAnalysisPanel* panel = nullptr;
};

}  // namespace tz4870
