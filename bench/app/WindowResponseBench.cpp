#include <QApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/Ctz4870Dlg.h"
#include "app/MainControls.h"
#include "app/MainMenu.h"
#include "platform/shell/ScriptedShell.h"
#include "sim/SimulatedUsbDriver.h"
#include "ui/ControlId.h"
#include "ui/LogDlg.h"
#include "ui/LongEdit.h"

using namespace tz4870;

// How the window answers while it works, against the same window at rest,
// in one run:
//   1. the latency of an event posted to the window's thread while a log
//      runs at a 100 ms period, beside the same while idle (limits: median
//      at most 2 ms, 90th percentile at most 5 ms while logging);
//   2. start-up to the first shown window with a controller that never
//      answers its probe, beside one with a healthy controller (limit 1.5).
// The simulated controllers run on the real clock, as hardware does.
namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

void RunEventLoop(std::chrono::milliseconds duration) {
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

double Percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1))];
}

// Events posted from another thread every 2 to 8 ms for `duration`; the
// delay from each post to its handling on the window's thread.
std::vector<double> PostedLatencies(QObject& window, std::chrono::milliseconds duration) {
    std::mutex mutex;
    std::vector<double> latencies;
    std::atomic<bool> done{false};
    std::thread poster([&] {
        std::mt19937 random(5);
        while (!done) {
            const auto posted = Clock::now();
            QMetaObject::invokeMethod(
                &window,
                [&mutex, &latencies, posted] {
                    std::lock_guard lock(mutex);
                    latencies.push_back(Ms(Clock::now() - posted));
                },
                Qt::QueuedConnection);
            std::this_thread::sleep_for(std::chrono::milliseconds(2 + random() % 7));
        }
    });
    RunEventLoop(duration);
    done = true;
    poster.join();
    // The last posts are handled here, and count like the others.
    RunEventLoop(std::chrono::milliseconds(50));
    std::lock_guard lock(mutex);
    return latencies;
}

void Report(const char* what, const std::vector<double>& latencies) {
    std::printf(
        "posted event while %s: median %.2f ms, 90th percentile %.2f ms, worst %.2f ms (%zu events)\n", what,
        Percentile(latencies, 0.5), Percentile(latencies, 0.9), Percentile(latencies, 1.0), latencies.size());
}

// The boxes and dialogs scripted, but every wait of the window real, as the
// program's own shell waits.
class WaitingShell : public ScriptedShell {
  public:
    void Sleep(std::chrono::milliseconds duration) override { std::this_thread::sleep_for(duration); }
};

std::shared_ptr<SimulatedUsbDriver> Simulated(const char* config) {
    auto usb = std::make_shared<SimulatedUsbDriver>(SimClock::Mode::Real);
    usb->AddController(SimulationConfig::Parse(config));
    return usb;
}

// From the window's construction to its first paint after show().
double StartUpMs(const char* config) {
    class FirstPaint : public QObject {
      public:
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Paint) painted = true;
            return QObject::eventFilter(watched, event);
        }
        bool painted = false;
    };
    auto usb = Simulated(config);
    ScriptedShell shell;
    FirstPaint paint;
    const auto start = Clock::now();
    Ctz4870Dlg window(usb, shell);
    window.installEventFilter(&paint);
    window.show();
    while (!paint.painted) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double ms = Ms(Clock::now() - start);
    window.OnExit();
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir appData;
    qputenv("APPDATA", appData.path().toLocal8Bit());
    constexpr auto kMeasured = std::chrono::seconds(4);

    double medianLogging = 0;
    double p90Logging = 0;
    {
        WaitingShell shell;
        Ctz4870Dlg window(Simulated("1"), shell);
        window.show();
        RunEventLoop(std::chrono::milliseconds(300));
        const std::vector<double> idle = PostedLatencies(window, kMeasured);
        Report("idle", idle);

        const auto path = std::filesystem::path(appData.path().toStdString()) / "latency.adc";
        shell.QueueDialog([&window, &path] {
            LogDlg& log = window.LogDialog();
            log.show();
            log.periodEdit->SetValue(100);
            log.pointsEdit->SetValue(1000);
            log.pathEdit->setText(QString::fromStdString(path.string()));
            FindControl<QPushButton>(&log, 1)->click();
            return log.result() == QDialog::Accepted ? DialogResult::Ok : DialogResult::Cancel;
        });
        window.OnCommand(MenuCommand::kDataLogging);
        if (!window.CurrentLogRun().Active()) {
            std::fprintf(stderr, "the logging run did not start\n");
            return 2;
        }
        const std::vector<double> logging = PostedLatencies(window, kMeasured);
        Report("logging at a 100 ms period", logging);
        medianLogging = Percentile(logging, 0.5);
        p90Logging = Percentile(logging, 0.9);
        std::printf(
            "logging against idle: median %.2f, 90th percentile %.2f (limits: median <= 2 ms, "
            "90th percentile <= 5 ms)\n",
            medianLogging / std::max(Percentile(idle, 0.5), 1e-3),
            p90Logging / std::max(Percentile(idle, 0.9), 1e-3));
        window.OnCommand(MainControlId::kCollect);
        window.OnExit();
    }

    std::vector<double> healthy;
    std::vector<double> silent;
    for (int round = 0; round < 3; ++round) {
        healthy.push_back(StartUpMs("1"));
        silent.push_back(StartUpMs("fault=nocontroller"));
    }
    const double startRatio = Percentile(silent, 0.5) / Percentile(healthy, 0.5);
    std::printf(
        "start-up to the first shown window: healthy controller %.1f ms, silent controller %.1f ms, "
        "ratio %.2f (limit 1.5)\n",
        Percentile(healthy, 0.5), Percentile(silent, 0.5), startRatio);
    return medianLogging <= 2.0 && p90Logging <= 5.0 && startRatio <= 1.5 ? 0 : 1;
}
