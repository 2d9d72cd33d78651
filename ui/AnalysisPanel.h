#pragma once

#include <QImage>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

class QPushButton;

namespace tz4870 {

class DeviceContext;
class Shell;

// What the analysis panels beside the plots share: Print... and Export PNG...
// in a row at the top, any choices of the panel's own in the rows below, and
// under them a picture that the screen, the printed page and the export all
// draw alike. An analysis costs far more than a display tick, so a panel
// takes the samples of a run at most every kInterval however often the
// window offers them.
class AnalysisPanel : public QWidget {
    Q_OBJECT

  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kInterval{250};
    static constexpr int kPreferredWidth = 400;
    static constexpr int kRowHeight = 28;

    // `name` starts the object names of the panel and its buttons
    // ("noise": noisePrint, noisePng); `pictureName` is the name Export PNG
    // offers; `choiceRows` rows under the buttons are the panel's own.
    AnalysisPanel(Shell& shell, const char* name, std::string pictureName, int choiceRows,
                  QWidget* parent = nullptr);

    // The time the panel paces itself by; the steady clock unless a test
    // sets one.
    Clock::time_point Now() const { return clock ? clock() : Clock::now(); }
    void SetClock(std::function<Clock::time_point()> now) { clock = std::move(now); }
    // Whether samples offered at `now` would be analysed.
    bool Due(Clock::time_point now) const;

    // An analysis has been asked for and its result not yet shown (a panel
    // that analyses on a thread of its own).
    virtual bool Busy() const { return false; }

    // The panel's picture into width x height from logical (0, 0).
    virtual void DrawPicture(DeviceContext& dc, std::int32_t width, std::int32_t height, bool printing) = 0;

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

    // Where the picture stands in the panel, under the buttons and choices.
    QRect PictureArea() const;

    QPushButton* PrintButton() const { return printButton; }
    QPushButton* PngButton() const { return pngButton; }

  signals:
    // Print... was pressed; printing goes through the window's print path.
    void printRequested();
    // The user changed one of the panel's choices: the samples on display
    // are wanted again at once.
    void choicesChanged();
    // Samples were taken for an analysis (its result may follow later).
    void analysed();

  protected:
    // The analysis of `now` has been made: the next is due kInterval later.
    void MarkAnalysed(Clock::time_point now) {
        lastAnalysis = now;
        emit analysed();
    }
    // Draws the picture afresh from what the panel holds, and shows it.
    void Redraw();
    // Where the panel's own choices go: row 0 is the first under the buttons.
    int ChoiceRowTop(int row) const { return kRowHeight * (row + 1); }

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    Shell& shell;
    std::string pictureName;
    int choiceRows;
    std::function<Clock::time_point()> clock;
    std::optional<Clock::time_point> lastAnalysis;
    QImage picture;
    QPushButton* printButton = nullptr;
    QPushButton* pngButton = nullptr;
    std::string partName;
    std::string source = "live";
};

}  // namespace tz4870
