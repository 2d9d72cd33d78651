/*
 * Describes the main window's menu as a table and builds both the menu bar and separate popup
 * copies from it. The View popup also gets an item for each registered analysis that has a menu
 * text. A chosen item sends its identifier to the sink, while check marks and enabled states are
 * set from outside by identifier. Only the bar's actions are recorded for that lookup; a popup
 * copy gets its marks when it is built.
 */
#include "app/MainMenu.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <string>

#include "analysis/AnalysisRegistry.h"

namespace tz4870 {

const std::vector<MainMenu::Popup>& MainMenu::Layout() {
    using namespace MenuCommand;
    // Built once, on the first call, so analyses registered after that get no menu item.
    static const std::vector<Popup> layout = [] {
        std::vector<Popup> layout = {
            {"&File",
             {{kPrint, "&Print...", false, "Ctrl+P"},
              {kSaveData, "&Save Data...", false, "Ctrl+S"},
              {kLoadData, "&Load Data...", false, "Ctrl+O"},
              {kExportCsv, "&Export CSV...", false},
              {kResetPreferences, "&Reset Prefrences", false},
              {0, "", false},
              {kExit, "E&xit", false, "Ctrl+Q"}}},
            {"&View",
             {{kZoomIn, "Zoom &In", true},
              {kZoomOut, "Zoom &Out", true},
              {kPan, "&Pan", true},
              {kResetZoomPan, "&Reset Zoom && Pan", false},
              {0, "", false},
              {kShowLinePlot, "Show &Line Plot", true},
              {kShowHistogram, "Show &Histogram", true},
              {0, "", false},
              {kFullscale, "&Fullscale Line Plot", true},
              {0, "", false}}},
            {"&Tools",
             {{kOptions, "&Options...", false},
              {kDataLogging, "&Data Logging...", false},
              {kColors, "&Colors...", false},
              {kPublishing, "&Publishing...", false}}},
            {"&Help",
             {{kHelpContents, "&Contents...", false, "F1"},
              {kProductPage, "View Product &Page", false},
              {0, "", false},
              {kAbout, "&About...", false}}},
        };
        // An analysis without a panel (no menu text) has the command line and
        // Python only.
        for (std::size_t i = 0; i < Analyses().size(); ++i) {
            // A skipped analysis still uses up its number: if the second of four has no text, the
            // items get 32813, 32815 and 32816. Indexes up to 16 stay below kCollectAll at 32830.
            if (Analyses()[i]->menuText.empty()) continue;
            // The item borrows the characters of the registry's string, so that text must stay
            // unchanged and alive as long as the layout is used.
            layout[kViewPopup].items.push_back(
                {kFirstAnalysis + static_cast<int>(i), Analyses()[i]->menuText.c_str(), true});
        }
        return layout;
    }();
    return layout;
}

// Uses the same numbering as Layout. An analysis without a menu text gets a number here too, but
// Action finds no item for it.
int MenuCommand::AnalysisCommand(const std::string& name) {
    for (std::size_t i = 0; i < Analyses().size(); ++i) {
        if (Analyses()[i]->name == name) return kFirstAnalysis + static_cast<int>(i);
    }
    return 0;
}

MainMenu::MainMenu(QMenuBar* bar, CommandSink sink) : QObject(bar), sink_(std::move(sink)) {
    for (const Popup& popup : Layout()) {
        QMenu* menu = bar->addMenu(QString::fromUtf8(popup.text));
        AddItems(menu, popup, sink_, &actions_);
        // The popup is recognised by its text, so renaming it in the layout without changing this
        // line would leave AddBoardCommands with nothing to do.
        if (std::string(popup.text) == "&Tools") tools_ = menu;
    }
}

void MainMenu::AddBoardCommands() {
    using namespace MenuCommand;
    // Finding Collect All already recorded is what makes a second call harmless.
    if (tools_ == nullptr || Action(kCollectAll) != nullptr) return;
    // Added to this bar's menu alone, not to the shared layout. The empty popup text goes unused,
    // as AddItems reads only the items.
    AddItems(tools_,
             {"", {{0, "", false}, {kCollectAll, "Collect &All", false}, {kPauseAll, "Pa&use All", false}}},
             sink_, &actions_);
}

void MainMenu::AddItems(QMenu* menu, const Popup& popup, const CommandSink& sink,
                        std::map<int, QAction*>* actions) {
    for (const Item& item : popup.items) {
        if (item.id == 0) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(QString::fromUtf8(item.text));
        action->setData(item.id);
        action->setCheckable(item.checkable);
        const int id = item.id;
        // The handlers set every check mark themselves; the toggle Qt makes on
        // a checkable item before it reports the choice is overwritten there.
        QObject::connect(action, &QAction::triggered, menu, [sink, id] {
            if (sink) sink(id);
        });
        // Only the menu bar's items take the keys; the plots' pop-up copy
        // would make each key ambiguous.
        if (actions != nullptr && item.shortcut != nullptr) action->setShortcut(QKeySequence(item.shortcut));
        // A popup copy must stay out of the map: it would replace the bar's action and leave a
        // dangling pointer once the copy is deleted.
        if (actions != nullptr) (*actions)[id] = action;
    }
}

QAction* MainMenu::Action(int id) const {
    const auto found = actions_.find(id);
    return found == actions_.end() ? nullptr : found->second;
}

void MainMenu::SetChecked(int id, bool checked) {
    // An identifier without an item is ignored, so callers need not know whether, say, the board
    // commands were added.
    if (QAction* action = Action(id)) action->setChecked(checked);
}

void MainMenu::SetEnabled(int id, bool enabled) {
    if (QAction* action = Action(id)) action->setEnabled(enabled);
}

bool MainMenu::IsChecked(int id) const {
    const QAction* action = Action(id);
    return action != nullptr && action->isChecked();
}

bool MainMenu::IsEnabled(int id) const {
    const QAction* action = Action(id);
    return action != nullptr && action->isEnabled();
}

// An index outside the layout throws std::out_of_range. The caller owns the menu although it also
// has a Qt parent, so it must be released before that parent is destroyed, or it would be deleted
// twice.
std::unique_ptr<QMenu> MainMenu::BuildPopup(std::size_t index, QWidget* parent,
                                            std::span<const std::pair<int, bool>> marks) const {
    const Popup& popup = Layout().at(index);
    auto menu = std::make_unique<QMenu>(QString::fromUtf8(popup.text), parent);
    AddItems(menu.get(), popup, sink_, nullptr);
    for (QAction* action : menu->actions()) {
        for (const auto& [id, checked] : marks) {
            // Marks are matched by the identifier stored in the action; a mark for a command this
            // popup lacks has no effect.
            if (action->data().toInt() == id) action->setChecked(checked);
        }
    }
    return menu;
}

}  // namespace tz4870
