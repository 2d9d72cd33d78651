#include "app/AnalysisArea.h"

#include <QTabBar>
#include <QTabWidget>
#include <algorithm>
#include <utility>

#include "app/DockHandle.h"

namespace tz4870 {

namespace {

// The title and the row of controls above, the margin below.
constexpr int kTop = 55;
constexpr int kMargin = 10;

constexpr const char* kMinimumHeightProperty = "analysisMinimumHeight";

}  // namespace

AnalysisArea::AnalysisArea(QWidget* client, std::function<void()> relayout)
    : client(client),
      tabs(new QTabWidget(client)),
      handle(new DockHandle(client, [this](int movedBy) { Dragged(movedBy); })),
      relayout(std::move(relayout)) {
    tabs->setObjectName(QStringLiteral("analysisTabs"));
    tabs->setDocumentMode(true);
    tabs->hide();
    handle->hide();
}

void AnalysisArea::Open(QWidget* panel, const QString& title, int minimumHeight) {
    panel->setProperty(kMinimumHeightProperty, minimumHeight);
    if (tabs->indexOf(panel) < 0) tabs->addTab(panel, title);
    panel->show();
    tabs->setCurrentWidget(panel);
    tabs->show();
    handle->show();
}

void AnalysisArea::Close(QWidget* panel) {
    const int index = tabs->indexOf(panel);
    if (index >= 0) tabs->removeTab(index);
    // Out of the tabs the panel is the client's again, hidden until reopened.
    panel->setParent(client);
    panel->hide();
    if (tabs->count() == 0) {
        tabs->hide();
        handle->hide();
    }
}

bool AnalysisArea::Empty() const {
    return tabs->count() == 0;
}

int AnalysisArea::TabsMinimumHeight() const {
    int panels = 0;
    for (int i = 0; i < tabs->count(); ++i) {
        panels = std::max(panels, tabs->widget(i)->property(kMinimumHeightProperty).toInt());
    }
    return panels + tabs->tabBar()->sizeHint().height();
}

int AnalysisArea::MinimumClientHeight() const {
    if (Empty()) return 0;
    // Below the plots, the area needs their least height above it as well.
    const int plots = side == Side::Below ? kPlotsMinimumHeight + kHandleSize : 0;
    return kTop + plots + TabsMinimumHeight() + kMargin;
}

void AnalysisArea::SetSize(int remembered, int rememberedBelow) {
    if (remembered > 0) width = std::max(remembered, kMinimumWidth);
    if (rememberedBelow > 0) height = rememberedBelow;
}

QRect AnalysisArea::Layout(int newWidth, int newHeight) {
    clientWidth = newWidth;
    clientHeight = newHeight;
    const QRect whole(0, 0, newWidth, newHeight);
    if (Empty()) return whole;
    const int widest = newWidth - kMargin - kPlotsMinimumWidth - kHandleSize;
    side = widest >= kMinimumWidth ? Side::Beside : Side::Below;
    handle->SetVertical(side == Side::Beside);
    if (side == Side::Beside) {
        shownWidth = std::clamp(width, kMinimumWidth, widest);
        const int left = newWidth - kMargin - shownWidth;
        tabs->setGeometry(left, kTop, shownWidth, newHeight - kTop - kMargin);
        handle->setGeometry(left - kHandleSize, kTop, kHandleSize, newHeight - kTop - kMargin);
        return QRect(0, 0, left - kHandleSize + kMargin, newHeight);
    }
    const int lowest = TabsMinimumHeight();
    const int highest = std::max(lowest, newHeight - kTop - kPlotsMinimumHeight - kHandleSize - kMargin);
    shownHeight = std::clamp(height > 0 ? height : lowest, lowest, highest);
    const int top = newHeight - kMargin - shownHeight;
    tabs->setGeometry(kMargin, top, newWidth - 2 * kMargin, shownHeight);
    handle->setGeometry(kMargin, top - kHandleSize, newWidth - 2 * kMargin, kHandleSize);
    return QRect(0, 0, newWidth, top - kHandleSize + kMargin);
}

void AnalysisArea::Dragged(int movedBy) {
    // Beside, a drag to the left widens the area; below, a drag up heightens it.
    // The share kept is the one shown, so that a window made narrower for a
    // while gives the area back its width when it widens again.
    if (side == Side::Beside) {
        width = shownWidth - movedBy;
    } else {
        height = shownHeight - movedBy;
    }
    Layout(clientWidth, clientHeight);
    relayout();
}

}  // namespace tz4870
