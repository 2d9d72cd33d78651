#pragma once

#include <QRect>
#include <QString>
#include <algorithm>
#include <functional>

class QTabWidget;
class QWidget;

namespace tz4870 {

class DockHandle;

// Where the open analysis panels stand: one area of tabs, one tab a panel,
// docked beside the plots or, when the client area is too narrow for both
// side by side, below them, and always inside the client area whatever
// opens. A handle between the plots and the area shares the room; the share
// is kept for the next run.
class AnalysisArea {
  public:
    enum class Side { Beside, Below };

    // The room the plots keep beside the area; narrower, the area goes below.
    static constexpr int kPlotsMinimumWidth = 600;
    // The plots' height above an area docked below them.
    static constexpr int kPlotsMinimumHeight = 170;
    static constexpr int kMinimumWidth = 330;
    static constexpr int kHandleSize = 6;
    static constexpr int kDefaultWidth = 400;

    // Panels are shown inside `client`; `relayout` lays the client out again
    // after the user has dragged the handle.
    AnalysisArea(QWidget* client, std::function<void()> relayout);

    // Adds the panel as a tab of its own and brings it to the front.
    void Open(QWidget* panel, const QString& title, int minimumHeight);
    void Close(QWidget* panel);
    bool Empty() const;
    QTabWidget* Tabs() const { return tabs; }

    // Places the area in a client of `width` x `height` and returns the
    // rectangle left to the title and the plots (from the client's top-left).
    QRect Layout(int width, int height);
    Side CurrentSide() const { return side; }
    // What the area needs besides the plots: the width it adds beside them,
    // and the height it needs below them.
    int ExtraWidth() const { return width + kHandleSize; }
    int ExtraHeight() const { return std::max(height, TabsMinimumHeight()) + kHandleSize; }
    // The client height the open panels need where they stand (below the
    // plots, the plots' least height too).
    int MinimumClientHeight() const;

    // The share remembered between runs: the width beside, the height below.
    int Width() const { return width; }
    int Height() const { return height; }
    void SetSize(int remembered, int rememberedBelow);

  private:
    void Dragged(int movedBy);
    int TabsMinimumHeight() const;

    QWidget* client;
    QTabWidget* tabs;
    DockHandle* handle;
    std::function<void()> relayout;
    Side side = Side::Beside;
    // What the user chose, and what the client's size lets the area have.
    int width = kDefaultWidth;
    int height = 0;
    int shownWidth = 0;
    int shownHeight = 0;
    int clientWidth = 0;
    int clientHeight = 0;
};

}  // namespace tz4870
