#pragma once

#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace tz4870 {

// Command identifiers of the main window's menu 129; the icon buttons send the
// same identifiers for the commands they share with it.
namespace MenuCommand {
inline constexpr int kPrint = 57607;
inline constexpr int kSaveData = 32810;
inline constexpr int kLoadData = 32811;
inline constexpr int kExportCsv = 32812;
inline constexpr int kResetPreferences = 32809;
inline constexpr int kExit = 32771;
inline constexpr int kZoomIn = 32800;
inline constexpr int kZoomOut = 32801;
inline constexpr int kPan = 32806;
inline constexpr int kResetZoomPan = 32802;
inline constexpr int kShowLinePlot = 32803;
inline constexpr int kShowHistogram = 32804;
inline constexpr int kFullscale = 32808;
// View > one item per registered analysis, in the registry's order:
// kFirstAnalysis, kFirstAnalysis + 1, ...
inline constexpr int kFirstAnalysis = 32813;
// The items of the three analyses registered first, by name for the tests.
inline constexpr int kNoiseAnalysis = kFirstAnalysis;
inline constexpr int kLinearity = kFirstAnalysis + 1;
inline constexpr int kSineAnalysis = kFirstAnalysis + 2;
inline constexpr int kOptions = 32775;
inline constexpr int kDataLogging = 32776;
// With several boards: Collect and Pause on every board at once.
inline constexpr int kCollectAll = 32830;
inline constexpr int kPauseAll = 32831;
inline constexpr int kColors = 32805;
inline constexpr int kPublishing = 32832;
inline constexpr int kHelpContents = 32778;
inline constexpr int kProductPage = 32779;
inline constexpr int kAbout = 32772;
// The View menu item of the analysis `name`; 0 for none.
int AnalysisCommand(const std::string& name);
}  // namespace MenuCommand

// Menu 129: the four popups of the menu bar with their items in order. Every
// chosen item, from the bar or from a popup copy, reaches one command sink
// with its identifier, so the menu, the buttons and the plots' context menu
// all run the same handlers.
class MainMenu : public QObject {
    Q_OBJECT

  public:
    struct Item {
        int id;  // 0 marks a separator
        const char* text;
        bool checkable;
        const char* shortcut = nullptr;  // as QKeySequence reads it
    };
    struct Popup {
        const char* text;
        std::vector<Item> items;
    };
    using CommandSink = std::function<void(int id)>;

    static const std::vector<Popup>& Layout();
    static constexpr std::size_t kViewPopup = 1;

    // Fills `bar` with the popups of the layout.
    MainMenu(QMenuBar* bar, CommandSink sink);

    // With several boards, Collect All and Pause All end the Tools popup;
    // with one, the menu is as the layout gives it. Once only.
    void AddBoardCommands();

    QAction* Action(int id) const;
    void SetChecked(int id, bool checked);
    void SetEnabled(int id, bool enabled);
    bool IsChecked(int id) const;
    bool IsEnabled(int id) const;

    // A separate copy of one popup, as a context menu loads it afresh; its
    // items report to the same sink. Check marks start clear but for the
    // (command, checked) pairs of `marks`.
    std::unique_ptr<QMenu> BuildPopup(std::size_t index, QWidget* parent,
                                      std::span<const std::pair<int, bool>> marks = {}) const;

  private:
    static void AddItems(QMenu* menu, const Popup& popup, const CommandSink& sink,
                         std::map<int, QAction*>* actions);

    CommandSink sink_;
    std::map<int, QAction*> actions_;
    QMenu* tools_ = nullptr;
};

}  // namespace tz4870
