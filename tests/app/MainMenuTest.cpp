/*
 * Checks the main menu against fixed tables and against its own layout. The tests that need live
 * actions build a MainMenu on a fresh QMenuBar, and those that watch commands pass a callback
 * recording each identifier in a vector. The access key and reporting tests walk
 * MainMenu::Layout(), so a new item joins them by itself, while the table in the first test has to
 * be extended by hand. Identifier 0 marks a separator throughout. Qt needs a QApplication to exist
 * before a QMenuBar is built.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <set>
#include <vector>

#include "app/MainMenu.h"

namespace tz4870 {

namespace {

// One expected menu entry. With an id of 0 it stands for a separator; its text is then null and
// must not be read.
struct Row {
    int id;
    const char* text;
    bool checkable;
};

// Compares the whole bar with a literal table, so an entry renamed, moved, added or dropped fails
// here. Identifier, text and checkable state must all agree: Pan, the third View item, carries
// 32806 and can be checked, while the reset item after it cannot.
TEST(MainMenu, BarHoldsMenu129ExactlyInOrder) {
    QMenuBar bar;
    MainMenu menu(&bar, nullptr);
    const struct {
        const char* popup;
        std::vector<Row> items;
    } expected[] = {
        {"&File",
         {{57607, "&Print...", false},
          {32810, "&Save Data...", false},
          {32811, "&Load Data...", false},
          {32812, "&Export CSV...", false},
          {32809, "&Reset Prefrences", false},
          {0, nullptr, false},
          {32771, "E&xit", false}}},
        {"&View",
         {{32800, "Zoom &In", true},
          {32801, "Zoom &Out", true},
          {32806, "&Pan", true},
          {32802, "&Reset Zoom && Pan", false},
          {0, nullptr, false},
          {32803, "Show &Line Plot", true},
          {32804, "Show &Histogram", true},
          {0, nullptr, false},
          {32808, "&Fullscale Line Plot", true},
          {0, nullptr, false},
          {32813, "&Noise Analysis", true},
          {32814, "Lin&earity", true},
          {32815, "&Sine Analysis", true}}},
        {"&Tools",
         {{32775, "&Options...", false}, {32776, "&Data Logging...", false}, {32805, "&Colors...", false},
          {32832, "&Publishing...", false}}},
        {"&Help",
         {{32778, "&Contents...", false},
          {32779, "View Product &Page", false},
          {0, nullptr, false},
          {32772, "&About...", false}}},
    };
    const QList<QAction*> popups = bar.actions();
    // The sizes are checked with ASSERT, here and for each popup, because the loops index both
    // lists by position and would run past the shorter one.
    ASSERT_EQ(popups.size(), 4);
    for (int p = 0; p < 4; ++p) {
        SCOPED_TRACE(expected[p].popup);
        EXPECT_EQ(popups[p]->text(), QString::fromUtf8(expected[p].popup));
        const QList<QAction*> items = popups[p]->menu()->actions();
        ASSERT_EQ(items.size(), static_cast<qsizetype>(expected[p].items.size()));
        for (qsizetype i = 0; i < items.size(); ++i) {
            const Row& row = expected[p].items[static_cast<std::size_t>(i)];
            if (row.id == 0) {
                EXPECT_TRUE(items[i]->isSeparator()) << i;
                continue;
            }
            EXPECT_EQ(items[i]->data().toInt(), row.id);
            EXPECT_EQ(items[i]->text(), QString::fromUtf8(row.text));
            EXPECT_EQ(items[i]->isCheckable(), row.checkable) << row.text;
            // Pointers are compared, so the lookup by identifier has to return the very action in
            // the bar, not one that looks the same.
            EXPECT_EQ(menu.Action(row.id), items[i]);
        }
    }
}

// Every item can be reached from the keyboard: one access key per item,
// none shared within its menu.
TEST(MainMenu, EveryItemHasAnAccessKeyOfItsOwn) {
    for (const MainMenu::Popup& popup : MainMenu::Layout()) {
        // The set starts empty for each popup, so one letter may serve in two menus, as p does for
        // Print and for Pan.
        std::set<QChar> keys;
        for (const MainMenu::Item& item : popup.items) {
            if (item.id == 0) continue;
            // A doubled ampersand is a literal one to Qt and marks no key, so the pairs are
            // removed first. "&Reset Zoom && Pan" keeps its mark at 0 and gives r; "Lin&earity"
            // has its mark at 3 and gives e.
            const QString text = QString::fromUtf8(item.text).replace(QStringLiteral("&&"), QString());
            const qsizetype mark = text.indexOf(QLatin1Char('&'));
            ASSERT_GE(mark, 0) << item.text;
            ASSERT_LT(mark + 1, text.size()) << item.text;
            // Case is folded since access keys ignore it. The insertion fails for a letter already
            // taken: Export holds e in the File menu, so Exit has to use x.
            EXPECT_TRUE(keys.insert(text[mark + 1].toLower()).second) << popup.text << " " << item.text;
        }
    }
}

TEST(MainMenu, EveryItemReportsItsIdentifierOnce) {
    QMenuBar bar;
    std::vector<int> sent;
    // The callback holds a reference to sent, which is declared before the menu and so outlives
    // it.
    MainMenu menu(&bar, [&](int id) { sent.push_back(id); });
    std::vector<int> all;
    for (const MainMenu::Popup& popup : MainMenu::Layout()) {
        for (const MainMenu::Item& item : popup.items) {
            if (item.id == 0) continue;
            all.push_back(item.id);
            menu.Action(item.id)->trigger();
        }
    }
    // Comparing the whole vectors catches a command that is missing, sent twice, out of order or
    // sent under another identifier.
    EXPECT_EQ(sent, all);
}

TEST(MainMenu, TheFileCommandsAndHelpHaveTheirKeys) {
    QMenuBar bar;
    MainMenu menu(&bar, [](int) {});
    // An empty sequence expects no shortcut at all, which is how Reset Preferences is listed.
    const std::pair<int, QKeySequence> cases[] = {
        {MenuCommand::kSaveData, QKeySequence(Qt::CTRL | Qt::Key_S)},
        {MenuCommand::kLoadData, QKeySequence(Qt::CTRL | Qt::Key_O)},
        {MenuCommand::kPrint, QKeySequence(Qt::CTRL | Qt::Key_P)},
        {MenuCommand::kExit, QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {MenuCommand::kHelpContents, QKeySequence(Qt::Key_F1)},
        {MenuCommand::kResetPreferences, QKeySequence()},
    };
    for (const auto& [id, key] : cases) EXPECT_EQ(menu.Action(id)->shortcut(), key) << id;
    // Qt treats a key held by two active actions of one window as ambiguous and triggers neither,
    // so the actions of a popup copy must carry none.
    auto popup = menu.BuildPopup(MainMenu::kViewPopup, nullptr);
    for (const QAction* action : popup->actions()) EXPECT_TRUE(action->shortcut().isEmpty());
}

TEST(MainMenu, PopupCopyIsIndependentOfTheBarButSendsTheSameCommands) {
    QMenuBar bar;
    std::vector<int> sent;
    MainMenu menu(&bar, [&](int id) { sent.push_back(id); });
    menu.SetChecked(MenuCommand::kPan, true);
    auto popup = menu.BuildPopup(MainMenu::kViewPopup, nullptr);
    EXPECT_EQ(popup->title(), "&View");
    // The 13 entries are ten commands and three separators. Positions 2 and 3, used below, are Pan
    // and the zoom reset.
    ASSERT_EQ(popup->actions().size(), 13);
    QAction* pan = popup->actions()[2];
    EXPECT_EQ(pan->data().toInt(), MenuCommand::kPan);
    // Pan was checked in the bar before the copy was built, yet the copy starts unchecked: the
    // check state is not carried over.
    EXPECT_FALSE(pan->isChecked());
    popup->actions()[3]->trigger();
    EXPECT_EQ(sent, std::vector<int>{MenuCommand::kResetZoomPan});
    // Destroying the copy must leave the bar's own action alive, still checked and still tied to
    // the callback.
    popup.reset();
    EXPECT_TRUE(menu.IsChecked(MenuCommand::kPan));
    menu.Action(MenuCommand::kPan)->trigger();
    EXPECT_EQ(sent.back(), MenuCommand::kPan);
}

TEST(MainMenu, EnableAndCheckByIdentifierIgnoreUnknownIds) {
    QMenuBar bar;
    MainMenu menu(&bar, nullptr);
    menu.SetEnabled(MenuCommand::kColors, false);
    EXPECT_FALSE(menu.IsEnabled(MenuCommand::kColors));
    EXPECT_TRUE(menu.IsEnabled(MenuCommand::kOptions));
    // For an identifier that no item has, the setters do nothing, the check state reads false and
    // the lookup gives null, so callers of Action must test the result.
    menu.SetChecked(12345, true);
    menu.SetEnabled(12345, false);
    EXPECT_FALSE(menu.IsChecked(12345));
    EXPECT_EQ(menu.Action(12345), nullptr);
}

}  // namespace

}  // namespace tz4870
