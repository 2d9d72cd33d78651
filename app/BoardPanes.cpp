/*
 * Holds the panes of the further boards and passes the window's commands on to them. Colours,
 * shown plots and remembered settings are kept here as well as forwarded, so a pane that Discover
 * adds later starts like the others. Discover and Select call `changed` last, when the list and
 * the selection are up to date. Panes are added but not taken out, so the selected pointer stays
 * good between calls.
 */
#include "app/BoardPanes.h"

#include <QWidget>
#include <algorithm>
#include <utility>

#include "acquisition/StartGate.h"
#include "platform/usb/UsbDriver.h"

namespace tz4870 {

BoardPanes::BoardPanes(QWidget* parentWidget, std::shared_ptr<UsbDriver> usb, std::function<void()> onChange)
    : parent(parentWidget), driver(std::move(usb)), changed(std::move(onChange)) {}

bool BoardPanes::Discover(const std::string& ownSerial) {
    std::uint32_t count = 0;
    // Without its own serial number the window could not tell its board from the others and would
    // open a second session on it.
    if (ownSerial.empty() || driver->CountDevices(count) != kUsbOk) return false;
    std::vector<std::string> serials;
    for (std::uint32_t index = 0; index < count; ++index) {
        std::string serial;
        // A device whose serial number cannot be read is passed over; a later call can still add
        // it.
        if (driver->GetSerialNumber(index, serial) == kUsbOk && !serial.empty()) serials.push_back(serial);
    }
    bool added = false;
    for (const auto& serial : serials) {
        // Checked against the panes added in this loop too, so a serial number listed twice gets
        // one pane.
        if (serial == ownSerial || Pane(serial) != nullptr) continue;
        auto pane = std::make_unique<BoardPane>(driver, serial, parent);
        BoardPane* raw = pane.get();
        QObject::connect(raw, &BoardPane::Chosen, raw, [this, raw] { Select(raw); });
        pane->SetColors(colors[0], colors[1], colors[2], colors[3]);
        pane->SetShown(showLinePlot, showHistogram);
        if (const auto kept = remembered.find(serial); kept != remembered.end())
            pane->SetSettings(kept->second);
        pane->show();
        panes.push_back(std::move(pane));
        added = true;
    }
    if (added && changed) changed();
    return added;
}

BoardPane* BoardPanes::Pane(const std::string& serial) const {
    for (const auto& pane : panes) {
        if (pane->Serial() == serial) return pane.get();
    }
    return nullptr;
}

// With null no pane matches, so every frame goes back to its thin line.
void BoardPanes::Select(BoardPane* pane) {
    selected = pane;
    for (const auto& each : panes) each->SetSelected(each.get() == pane);
    if (changed) changed();
}

int BoardPanes::Layout(const QRect& area) {
    if (panes.empty()) return area.height();
    // The window's own band holds its title and row of controls above its
    // plots; the plots of every board get the same height.
    const int plotsHeight = area.height() - kOwnControlsHeight;
    const int boards = static_cast<int>(panes.size()) + 1;
    // With 3 panes and a height of 755, 700 is left for 4 boards, 175 each. That is at least 160,
    // so the own band takes 230 and the panes start at 230, 405 and 580.
    const int stacked = plotsHeight / boards;
    if (stacked >= kLeastStackedHeight) {
        const int own = kOwnControlsHeight + stacked;
        for (int i = 0; i < static_cast<int>(panes.size()); ++i) {
            panes[static_cast<std::size_t>(i)]->setGeometry(area.x() + 5, area.y() + own + stacked * i,
                                                            area.width() - 10, stacked - 5);
        }
        return own;
    }
    // Too low for a row each: the window's own board keeps a row, the panes
    // share the rest in two columns.
    const int rows = (static_cast<int>(panes.size()) + 1) / 2;
    const int own = kOwnControlsHeight + plotsHeight / (rows + 1);
    const int rowHeight = (area.height() - own) / std::max(rows, 1);
    const int columnWidth = (area.width() - 10) / 2;
    for (int i = 0; i < static_cast<int>(panes.size()); ++i) {
        panes[static_cast<std::size_t>(i)]->setGeometry(area.x() + 5 + (i % 2) * columnWidth,
                                                        area.y() + own + (i / 2) * rowHeight, columnWidth - 5,
                                                        rowHeight - 5);
    }
    return own;
}

void BoardPanes::Tick(DisplayUnits units, bool fullscale) {
    for (const auto& pane : panes) pane->Tick(units, fullscale);
}

void BoardPanes::CollectAll(const std::shared_ptr<StartGate>& gate) {
    for (const auto& pane : panes) pane->Collect(gate);
}

void BoardPanes::PauseAll() {
    for (const auto& pane : panes) pane->Pause();
}

void BoardPanes::SetColors(const Color& back, const Color& axes, const Color& plot, const Color& print) {
    colors[0] = back;
    colors[1] = axes;
    colors[2] = plot;
    colors[3] = print;
    for (const auto& pane : panes) pane->SetColors(back, axes, plot, print);
}

void BoardPanes::SetShown(bool linePlot, bool histogram) {
    showLinePlot = linePlot;
    showHistogram = histogram;
    for (const auto& pane : panes) pane->SetShown(linePlot, histogram);
}

void BoardPanes::Remember(std::map<std::string, BoardSettings> kept) {
    // Replaces the whole map; a pane whose board has no entry in it keeps the settings it has.
    remembered = std::move(kept);
    for (const auto& pane : panes) {
        if (const auto found = remembered.find(pane->Serial()); found != remembered.end())
            pane->SetSettings(found->second);
    }
}

std::map<std::string, BoardSettings> BoardPanes::Remembered() const {
    // Starts from the stored entries, so boards not attached in this run keep theirs.
    std::map<std::string, BoardSettings> all = remembered;
    for (const auto& pane : panes) {
        // Back at the defaults, a board seen before keeps its entry as the defaults.
        if (pane->Settings() != BoardSettings{} || all.count(pane->Serial()) > 0)
            all[pane->Serial()] = pane->Settings();
    }
    return all;
}

}  // namespace tz4870
