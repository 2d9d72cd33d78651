#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPushButton>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/CTitle.h"
#include "app/Ctz4870Dlg.h"
#include "app/MainControls.h"
#include "platform/hotplug/DeviceMonitor.h"
#include "platform/shell/ScriptedShell.h"
#include "sim/SimulatedUsbDriver.h"
#include "ui/ControlId.h"

namespace tz4870 {

// A main window over the simulated backend (virtual clock: every protocol
// wait is instant) and the scripted shell, with the simulated plug events
// wired to its device handler as the program wires udev's.
class MainWindowFixture : public ::testing::Test {
  protected:
    // The default board, without noise, so that every sample is the code of
    // 2.048 V: 2048 on the 12-bit part.
    static constexpr const char* kQuietBoard = "part=TZ48010C-2;volts=2.048;noise=0";

    std::string AddBoard(const std::string& config = kQuietBoard) {
        return usb->AddController(SimulationConfig::Parse(config));
    }

    // The window as a user sees it a moment after it has appeared: its first
    // search for a controller, which runs beside it, taken up.
    void Open(AppSettings settings = {}) {
        dialog = std::make_unique<Ctz4870Dlg>(usb, shell, settings);
        dialog->SetDeviceMonitor(MakeDeviceMonitor(usb));
        ASSERT_TRUE(WaitUntil([&] { return !dialog->FirstSearchPending(); }));
    }

    // Every window writes its preferences when it closes; each test starts
    // from the defaults all the same.
    void SetUp() override { RemovePreferences(); }
    void TearDown() override {
        if (dialog) dialog->OnExit();
        dialog.reset();
        RemovePreferences();
    }
    static void RemovePreferences() {
        const std::string appData = qEnvironmentVariable("APPDATA").toStdString();
        if (appData.empty()) return;
        std::filesystem::remove(appData + "/VRL/tz4870/user_preferences.txt");
        std::filesystem::remove(appData + "/VRL/tz4870/window.ini");
    }

    // Runs the event loop (timer ticks, posted reports) until the condition
    // holds; false after the time-out.
    static bool WaitUntil(const std::function<bool()>& condition,
                          std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // A few timer ticks' worth of events.
    static void Pump(std::chrono::milliseconds duration = std::chrono::milliseconds(100)) {
        WaitUntil([] { return false; }, duration);
    }

    template <typename T = QWidget>
    T* Control(int id) const {
        return FindControl<T>(dialog->Client(), id);
    }
    QPushButton* CollectButton() const { return Control<QPushButton>(MainControlId::kCollect); }
    // The tabs of the open analysis panels, in client coordinates.
    QRect AnalysisAreaGeometry() const {
        const auto* tabs = dialog->Client()->findChild<QWidget*>(QStringLiteral("analysisTabs"));
        return tabs != nullptr ? tabs->geometry() : QRect();
    }
    CTitle* Title() const { return dialog->Client()->findChild<CTitle*>(QStringLiteral("title")); }
    std::string Caption() const { return dialog->windowTitle().toStdString(); }
    std::wstring StatusText() const { return Title()->StatusText(); }
    int DisplayCount() const { return dialog->Session().Snapshot().count; }

    std::vector<std::string> BoxTitles() const {
        std::vector<std::string> titles;
        for (const auto& box : shell.Boxes()) titles.push_back(box.request.title);
        return titles;
    }

    // Starts a collection and waits until the status line shows data.
    void CollectUntilSamples(int count = 200) {
        dialog->OnCollect();
        ASSERT_TRUE(dialog->Session().Collecting());
        ASSERT_TRUE(WaitUntil([&] { return DisplayCount() >= count && !StatusText().empty(); }));
        // On a loaded machine the worker can fill the window between two
        // ticks, so the status line may still show the reset's empty
        // reading: let a tick show what has come.
        Pump(std::chrono::milliseconds(50));
    }

    std::shared_ptr<SimulatedUsbDriver> usb = std::make_shared<SimulatedUsbDriver>(SimClock::Mode::Virtual);
    ScriptedShell shell;
    std::unique_ptr<Ctz4870Dlg> dialog;
};

}  // namespace tz4870
