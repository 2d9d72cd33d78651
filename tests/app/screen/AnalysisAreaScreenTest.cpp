#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTabWidget>
#include <string>

#include "app/AnalysisArea.h"
#include "app/MainMenu.h"
#include "tests/app/CommandsFixture.h"
#include "ui/AnalysisPanel.h"

namespace tz4870 {

namespace {

using MenuCommand::kLinearity;
using MenuCommand::kNoiseAnalysis;
using MenuCommand::kSineAnalysis;

constexpr int kCommands[] = {kNoiseAnalysis, kLinearity, kSineAnalysis};

std::string Text(const QRect& rect) {
    return std::to_string(rect.x()) + "," + std::to_string(rect.y()) + " " + std::to_string(rect.width()) +
           "x" + std::to_string(rect.height());
}

class AnalysisAreaScreenTest : public CommandsFixture {
  protected:
    // "plain", "scaled" or "narrow" (main.cpp); the platform lists them in
    // an order of its own.
    static QScreen* Screen(const char* name) {
        for (QScreen* screen : QGuiApplication::screens()) {
            if (screen->name() == QLatin1String(name)) return screen;
        }
        ADD_FAILURE() << "no screen " << name;
        return QGuiApplication::primaryScreen();
    }

    void OpenOn(QScreen* screen) {
        Open();
        dialog->move(screen->availableGeometry().topLeft() + QPoint(40, 30));
        dialog->show();
        Pump(std::chrono::milliseconds(20));
        ASSERT_EQ(dialog->screen(), screen);
    }

    QTabWidget* Tabs() const {
        return dialog->Client()->findChild<QTabWidget*>(QStringLiteral("analysisTabs"));
    }

    // The window inside its screen, the analysis area inside the client and
    // clear of both plots, the panel shown whole inside the area.
    void ExpectWholeOnScreen(const AnalysisPanel* shown) const {
        ASSERT_NE(Tabs(), nullptr);
        const QRect screen = dialog->screen()->availableGeometry();
        EXPECT_TRUE(screen.contains(dialog->frameGeometry()))
            << Text(dialog->frameGeometry()) << " on " << Text(screen);
        const QRect client = dialog->Client()->rect();
        const QRect tabs = Tabs()->geometry();
        EXPECT_TRUE(client.contains(tabs)) << Text(tabs) << " in " << Text(client);
        for (const int id : {MainControlId::kLinePanel, MainControlId::kHistogramPanel}) {
            EXPECT_FALSE(Control(id)->geometry().intersects(tabs)) << Text(Control(id)->geometry());
        }
        EXPECT_TRUE(shown->isVisible());
        EXPECT_TRUE(QRect(QPoint(0, 0), Tabs()->size())
                        .contains(QRect(shown->mapTo(Tabs(), QPoint(0, 0)), shown->size())));
        EXPECT_GE(shown->width(), AnalysisArea::kMinimumWidth);
        EXPECT_GE(shown->height(), shown->minimumSizeHint().height());
    }

    AnalysisPanel* PanelOf(int command) const {
        if (command == kNoiseAnalysis) return dialog->NoisePanel();
        if (command == kLinearity) return dialog->LinearityAnalysisPanel();
        return dialog->SineAnalysisPanel();
    }
};

// All three panels open on a 1600 x 1000 screen, plain and at a scale of
// 1.5: each is a tab of one area beside the plots, and nothing leaves the
// screen; closing them gives the window its width back.
TEST_F(AnalysisAreaScreenTest, AllThreePanelsStayOnTheScreenAtEveryScale) {
    for (const char* name : {"plain", "scaled"}) {
        SCOPED_TRACE(name);
        OpenOn(Screen(name));
        const QSize before = dialog->size();
        for (const int command : kCommands) {
            SCOPED_TRACE(command);
            dialog->OnCommand(command);
            Pump(std::chrono::milliseconds(5));
            ASSERT_NE(PanelOf(command), nullptr);
            ExpectWholeOnScreen(PanelOf(command));
            EXPECT_EQ(Tabs()->currentWidget(), PanelOf(command)) << "the panel opened comes to the front";
        }
        EXPECT_EQ(Tabs()->count(), 3);
        EXPECT_LE(Control(MainControlId::kHistogramPanel)->geometry().right(), Tabs()->geometry().left())
            << "beside the plots";
        for (const int command : kCommands) {
            Tabs()->setCurrentWidget(PanelOf(command));
            Pump(std::chrono::milliseconds(5));
            ExpectWholeOnScreen(PanelOf(command));
        }
        for (const int command : kCommands) dialog->OnCommand(command);
        EXPECT_TRUE(Tabs()->isHidden());
        EXPECT_EQ(dialog->size(), before);
        dialog->OnExit();
        dialog.reset();
    }
}

// A screen too narrow for the plots beside the area: the area stands below
// them, the window grows in height within the screen and gives it back.
TEST_F(AnalysisAreaScreenTest, OnANarrowScreenTheAreaStandsBelowThePlots) {
    OpenOn(Screen("narrow"));
    const QSize before = dialog->size();
    dialog->OnCommand(kLinearity);
    Pump(std::chrono::milliseconds(5));
    ExpectWholeOnScreen(dialog->LinearityAnalysisPanel());
    for (const int id : {MainControlId::kLinePanel, MainControlId::kHistogramPanel}) {
        EXPECT_LE(Control(id)->geometry().bottom(), Tabs()->geometry().top()) << "below the plots";
        EXPECT_GE(Control(id)->height(), AnalysisArea::kPlotsMinimumHeight - 10);
    }
    EXPECT_GT(Tabs()->width(), Tabs()->height()) << "across the client";
    dialog->OnCommand(kLinearity);
    EXPECT_EQ(dialog->size(), before);

    // At the smallest height the window then allows, plots and panel stay whole.
    dialog->OnCommand(kLinearity);
    dialog->resize(dialog->width(), dialog->minimumHeight());
    Pump(std::chrono::milliseconds(5));
    EXPECT_GE(Control(MainControlId::kLinePanel)->height(), AnalysisArea::kPlotsMinimumHeight - 10);
    ExpectWholeOnScreen(dialog->LinearityAnalysisPanel());
}

// A window remembered wider and taller than the screen it opens on, with its
// panels open, comes back inside that screen.
TEST_F(AnalysisAreaScreenTest, ARememberedWindowComesBackInsideTheScreen) {
    OpenOn(Screen("plain"));
    for (const int command : kCommands) dialog->OnCommand(command);
    dialog->resize(2033, 1400);
    dialog->OnExit();
    dialog.reset();

    OpenOn(Screen("plain"));
    ASSERT_NE(dialog->SineAnalysisPanel(), nullptr);
    ExpectWholeOnScreen(dialog->SineAnalysisPanel());
}

// The handle between the plots and the area shares the room, and the share
// comes back next time.
TEST_F(AnalysisAreaScreenTest, TheHandleResizesTheAreaAndTheSizeIsKept) {
    OpenOn(Screen("plain"));
    dialog->OnCommand(kLinearity);
    QWidget* handle = dialog->Client()->findChild<QWidget*>(QStringLiteral("analysisHandle"));
    ASSERT_NE(handle, nullptr);
    const int width = Tabs()->width();
    const QPoint start = handle->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, start, handle->mapToGlobal(start), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &press);
    const QPoint end = start - QPoint(120, 0);
    QMouseEvent move(QEvent::MouseMove, end, handle->mapToGlobal(end), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    EXPECT_EQ(Tabs()->width(), width + 120);
    EXPECT_LE(Control(MainControlId::kHistogramPanel)->geometry().right(), Tabs()->geometry().left());
    dialog->OnExit();
    dialog.reset();

    OpenOn(Screen("plain"));
    ASSERT_NE(Tabs(), nullptr);
    EXPECT_EQ(Tabs()->width(), width + 120);
}

}  // namespace

}  // namespace tz4870
