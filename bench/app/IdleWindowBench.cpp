#include <sys/resource.h>

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

#include "app/Ctz4870Dlg.h"
#include "platform/hotplug/DeviceMonitor.h"
#include "platform/shell/ScriptedShell.h"
#include "platform/usb/SerialUsbDriver.h"
#include "sim/SimulatedUsbDriver.h"

using namespace tz4870;

// The main window left alone, as on an engineer's desk all day: the share of
// one core the whole process uses (every thread, the background searches
// included) while the window's timer ticks, beside a window doing nothing but
// waking at the same 15 ms. The window may use at most 1 % of a core with no
// controller attached and with one, and with a device that never answers the
// probe.
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kMeasured = std::chrono::seconds(5);

double ProcessSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) * 1e-6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void RunEventLoop(std::chrono::milliseconds duration) {
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

// Share of a core over kMeasured, after the window has settled.
double CoreShare() {
    RunEventLoop(std::chrono::milliseconds(500));
    const double cpuBefore = ProcessSeconds();
    const auto start = Clock::now();
    RunEventLoop(kMeasured);
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    return (ProcessSeconds() - cpuBefore) / wall;
}

double IdleNothing() {
    QWidget window;
    window.resize(800, 600);
    window.show();
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [] {});
    tick.start(Ctz4870Dlg::kTimerPeriodMs);
    return CoreShare();
}

double IdleWindow(const std::shared_ptr<UsbDriver>& driver, bool monitored) {
    ScriptedShell shell;
    Ctz4870Dlg window(driver, shell);
    if (monitored) window.SetDeviceMonitor(MakeDeviceMonitor(driver));
    window.show();
    const double share = CoreShare();
    window.OnExit();
    return share;
}

std::shared_ptr<SimulatedUsbDriver> Simulated(const char* config) {
    auto usb = std::make_shared<SimulatedUsbDriver>(SimClock::Mode::Real);
    usb->AddController(SimulationConfig::Parse(config));
    return usb;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir appData;
    qputenv("APPDATA", appData.path().toLocal8Bit());

    const double nothing = IdleNothing();
    std::printf("a window doing nothing, woken every %d ms: %.3f %% of a core\n", Ctz4870Dlg::kTimerPeriodMs,
                nothing * 100);

    struct Case {
        const char* name;
        std::function<std::shared_ptr<UsbDriver>()> driver;
        bool monitored;
        bool limited;
    };
    const Case cases[] = {
        {"no controller, serial ports, listing read on every search (no monitor)",
         [] { return std::make_shared<SerialUsbDriver>(""); }, false, false},
        {"no controller, serial ports", [] { return std::make_shared<SerialUsbDriver>(""); }, true, true},
        {"a controller (simulated, real time)", [] { return Simulated("1"); }, true, true},
        {"a device that never answers (simulated, real time)", [] { return Simulated("fault=nocontroller"); },
         true, true},
    };
    bool withinLimits = true;
    for (const Case& c : cases) {
        const double share = IdleWindow(c.driver(), c.monitored);
        std::printf("idle window, %s: %.3f %% of a core, ratio to doing nothing %.1f%s\n", c.name,
                    share * 100, nothing > 0 ? share / nothing : 0.0, c.limited ? " (limit 1 %)" : "");
        if (c.limited && share > 0.01) withinLimits = false;
    }
    return withinLimits ? 0 : 1;
}
