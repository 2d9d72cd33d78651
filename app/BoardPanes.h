#pragma once

#include <QRect>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/BoardPane.h"

class QWidget;

namespace tz4870 {

class StartGate;
class UsbDriver;

// The window's further boards, one BoardPane each, beside the window's own
// board: found among the listed devices, tiled to fit the space left to
// them, one of them (or none: the window's own board) selected for
// Collect, Pause and Reset.
//
// Thread rules: the window's thread only.
class BoardPanes {
  public:
    // The least height a stacked pane keeps; below it the panes are tiled
    // in two columns.
    static constexpr int kLeastStackedHeight = 160;
    // The window's own title and row of controls above its plots.
    static constexpr int kOwnControlsHeight = 55;
    // The height the window asks for per board when panes appear, within
    // the screen.
    static constexpr int kWantedBoardHeight = 260;

    BoardPanes(QWidget* parent, std::shared_ptr<UsbDriver> driver, std::function<void()> changed);

    // A pane for every device listed beside the window's own board
    // (`ownSerial`) that has none yet. True when one was added.
    bool Discover(const std::string& ownSerial);
    std::size_t Count() const { return panes.size(); }
    const std::vector<std::unique_ptr<BoardPane>>& Panes() const { return panes; }
    BoardPane* Pane(const std::string& serial) const;

    // Null: the window's own board.
    BoardPane* Selected() const { return selected; }
    void Select(BoardPane* pane);

    // The height of the window's own board's band in `area`, the rest
    // tiled with the panes.
    int Layout(const QRect& area);
    void Tick(DisplayUnits units, bool fullscale);
    void CollectAll(const std::shared_ptr<StartGate>& gate);
    void PauseAll();
    void SetColors(const Color& back, const Color& axes, const Color& plot, const Color& print);
    void SetShown(bool linePlot, bool histogram);

    // The settings of the boards seen before, by serial number: each pane
    // takes its board's when it appears (or at once, when it is there).
    void Remember(std::map<std::string, BoardSettings> kept);
    // Those with every pane's own as it is now; a pane left at the defaults
    // adds none.
    std::map<std::string, BoardSettings> Remembered() const;

  private:
    QWidget* parent;
    std::shared_ptr<UsbDriver> driver;
    std::function<void()> changed;
    std::vector<std::unique_ptr<BoardPane>> panes;
    std::map<std::string, BoardSettings> remembered;
    BoardPane* selected = nullptr;
    Color colors[4] = {{0, 0, 0}, {128, 128, 128}, {0, 255, 255}, {0, 32, 96}};
    bool showLinePlot = true;
    bool showHistogram = true;
};

}  // namespace tz4870
