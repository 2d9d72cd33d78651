#pragma once

#include <QImage>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "display/DisplayModel.h"
#include "ui/NoiseAnalysisView.h"

class QPushButton;

namespace tz4870 {

class Shell;

// View > Noise Analysis: the figures, the spectrum and the Allan deviation
// of the display window beside the plots, with Print... and Export PNG...
// buttons. The analysis costs far more than a display tick, so it runs at
// most every kInterval however often the window offers samples.
class NoiseAnalysisPanel : public QWidget {
    Q_OBJECT

  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kInterval{250};
    static constexpr int kPreferredWidth = 400;
    // The figures' lines and two plots side by side with whole axis titles.
    static constexpr int kMinimumHeight = 350;

    NoiseAnalysisPanel(Shell& shell, QWidget* parent = nullptr);

    // Whether samples offered at `now` would be analysed.
    bool Due(Clock::time_point now) const;
    // Analyses and redraws; the caller decides when (Due, or after the
    // samples changed outside a run).
    void Analyse(std::span<const std::int32_t> samples, std::span<const std::int64_t> stamps,
                 const DisplayModel& model, Clock::time_point now);

    NoiseAnalysisView& View() { return view; }
    // What the exported picture says it shows: the part, and the data file
    // or "live".
    void SetSubject(std::string partName, std::string source);
    // The panel's picture at the given size, as drawn on screen.
    QImage Render(int width, int height);
    // Export PNG...: asks for a file and writes the picture at the panel's
    // size under a line with the part, the date and time and the source, so
    // that a picture passed on still says what it shows; a failure is
    // reported in a box. True when written.
    bool ExportPng();
    // That line for `when` (local time, "yyyy-MM-dd HH:mm").
    std::string Heading(const std::string& when) const;

    QPushButton* PrintButton() const { return printButton; }
    QPushButton* PngButton() const { return pngButton; }

  signals:
    // Print... was pressed; printing goes through the window's print path.
    void printRequested();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QRect PictureArea() const;
    void Redraw();

    Shell& shell;
    NoiseAnalysisView view;
    std::optional<Clock::time_point> lastAnalysis;
    QImage picture;
    QPushButton* printButton = nullptr;
    QPushButton* pngButton = nullptr;
    std::string partName;
    std::string source = "live";
};

}  // namespace tz4870
