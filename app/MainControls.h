#pragma once

#include <QIcon>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>

class QCheckBox;
class QLabel;
class QPushButton;
class QWidget;

namespace tz4870 {

class CDoubleEdit;
class CTitle;
class HistogramPlot;
class LinePlot;
class LongEdit;
class MainMenu;
class PlotPanel;
struct Color;

// The identifiers of the main window's controls. Buttons that share a
// command with a menu item send the menu item's identifier instead.
namespace MainControlId {
inline constexpr int kCollect = 1025;
inline constexpr int kReset = 1026;
inline constexpr int kRefVoltage = 1028;
inline constexpr int kLinePanel = 1029;
inline constexpr int kHistogramPanel = 1030;
inline constexpr int kTitle = 1031;
inline constexpr int kColors = 1032;
inline constexpr int kZoomIn = 1033;
inline constexpr int kZoomOut = 1034;
inline constexpr int kPan = 1035;
inline constexpr int kFullscale = 1036;
inline constexpr int kBinWidth = 1037;
inline constexpr int kFixCenter = 1038;
inline constexpr int kCenterBin = 1039;
inline constexpr int kOptions = 1040;
inline constexpr int kDataLogging = 1041;
inline constexpr int kShowHistogram = 1042;
inline constexpr int kShowLinePlot = 1043;
inline constexpr int kPoints = 1044;
}  // namespace MainControlId

// The title, the row of buttons and fields and the two plot panels of the
// main window, and the marks, icons and tool tips that show its state. The
// window decides what happens; this shows it on the controls and the menu
// alike, so the two never disagree.
class MainControls {
  public:
    // Client size of the dialog template, 555 by 301 dialog units of an
    // 8-point dialog font (6 by 13 pixels per 4 by 8 units at 96 dots per
    // inch). The control positions themselves are client pixels.
    static constexpr int kInitialClientWidth = 833;
    static constexpr int kInitialClientHeight = 489;
    // The row of controls ends at x 815 (the centre bin field); below the
    // row, room for the status line and a plot of some use.
    static constexpr int kMinimumClientWidth = 825;
    static constexpr int kMinimumClientHeight = 240;

    using CommandSink = std::function<void(int id)>;

    // The controls go into `client`; every button press reaches `sink` with
    // the command identifier the menu uses for the same command.
    MainControls(QWidget* client, MainMenu& menu, LinePlot& linePlot, HistogramPlot& histogramPlot,
                 const CommandSink& sink);

    // The platform's tool tips pop down after fifteen double-click times.
    static void SetToolTip(QWidget* control, const QString& text);
    static int CommandOfButton(int id);
    // An icon of the program's resources by its number; none when missing.
    static QIcon ResourceIcon(int id);

    // The Collect button's text and tip, Reset, and the settings a
    // collection locks: Colours, Options and Data Logging, on the buttons
    // and in the menu.
    enum class RunState { Idle, Collecting, Logging };
    void ShowRunState(RunState state);
    // The title, the reference and the histogram's code range of a board.
    void ShowBoard(const std::wstring& partName, int resolutionBits, double reference);
    // The reference and bin width of the board whose settings the fields
    // show and edit, within the code range of its resolution.
    void ShowSettings(double reference, std::int32_t binWidthValue, int resolutionBits);
    void ShowMouseMode(bool zoomIn, bool zoomOut, bool pan);
    void ShowLinePlot(bool on);
    void ShowHistogram(bool on);
    void ShowFullscale(bool on);
    void ShowPoints(bool on);
    void SetColors(const Color& back, const Color& axes, const Color& plot, const Color& print);
    void RepaintPlots();
    // The title across the client area's `width` and the shown plots side by
    // side in the `plotsWidth` left of it.
    void Layout(int width, int height, int plotsWidth, bool showLinePlot, bool showHistogram);
    // A warning about the samples on display (lines of a file that were not
    // numbers); empty for none.
    void SetNotice(const std::wstring& text);
    std::wstring NoticeText() const;

    CTitle* title = nullptr;
    QPushButton* collect = nullptr;
    QPushButton* reset = nullptr;
    CDoubleEdit* refVoltage = nullptr;
    LongEdit* binWidth = nullptr;
    QCheckBox* fixCenter = nullptr;
    LongEdit* centerBin = nullptr;
    PlotPanel* linePanel = nullptr;
    PlotPanel* histogramPanel = nullptr;
    QLabel* notice = nullptr;

  private:
    // The histogram fields take any code of a converter of `resolutionBits`.
    void ShowCodeRange(int resolutionBits);
    QPushButton* IconButton(int id, int left, int icon, bool checkable, const CommandSink& sink);
    QPushButton* Button(int id) const;

    QWidget* client;
    MainMenu& menu;
    // The last layout, which a notice shown or cleared lays out again.
    struct {
        int width = 0;
        int height = 0;
        int plotsWidth = 0;
        bool showLinePlot = true;
        bool showHistogram = true;
    } laidOut;
};

}  // namespace tz4870
