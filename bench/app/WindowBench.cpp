#include <time.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

#include "app/Ctz4870Dlg.h"
#include "app/MainMenu.h"
#include "platform/shell/ScriptedShell.h"
#include "sim/SimulatedUsbDriver.h"
#include "ui/COptionsDlg.h"
#include "ui/NoiseAnalysisPanel.h"

using namespace tz4870;

// Ratios, not times: the machines this runs on drift too much for absolute
// figures. A tick at 30000 samples may cost at most 3 times a tick at 1000,
// and at most 1.5 times as much with the noise analysis panel open;
// capturing with both plots on screen must keep at least 0.9 of the rate
// with the window minimised.
namespace {

using Clock = std::chrono::steady_clock;

// The UI thread's CPU time in microseconds: the painting is done on it (the
// offscreen platform paints in process), and other work on a shared machine
// does not count.
double ThreadMicroseconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) * 1e-3;
}

void Pump(std::chrono::milliseconds duration) {
    const auto end = Clock::now() + duration;
    while (Clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Median CPU time of one tick: the status update, then the window painted.
double TickMicroseconds(int samples) {
    auto usb = std::make_shared<SimulatedUsbDriver>(SimClock::Mode::Virtual);
    usb->AddController(SimulationConfig{});
    ScriptedShell shell;
    Ctz4870Dlg window(usb, shell);
    window.OptionsDialog().sampleCount = samples;
    window.ApplyOptions();
    window.show();
    Pump(std::chrono::milliseconds(50));

    std::mt19937 random(7);
    std::normal_distribution<double> noise(2048.0, 3.0);
    window.Session().FillDisplay([&](SampleWindow& display) {
        for (int i = 0; i < samples; ++i)
            display.AddSample(static_cast<std::int32_t>(std::round(noise(random))));
    });

    std::vector<double> times;
    for (int round = 0; round < 200; ++round) {
        window.Session().FillDisplay([&](SampleWindow& display) {
            display.AddSample(static_cast<std::int32_t>(std::round(noise(random))));
        });
        const double start = ThreadMicroseconds();
        window.UpdateStatus();
        window.Client()->repaint();
        times.push_back(ThreadMicroseconds() - start);
    }
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    if (window.Session().Snapshot().count != samples)
        std::fprintf(stderr, "the window holds %d samples, not %d\n", window.Session().Snapshot().count,
                     samples);
    window.OnExit();
    return times[times.size() / 2];
}

// Mean time of one tick of a run at 30000 samples, the ticks 15 ms apart as
// the display timer spaces them, with or without the noise analysis panel
// open. The mean, not the median: the panel's analysis runs on one tick in
// about seventeen, and its cost must show spread over them.
double RunTickMicroseconds(bool panelOpen) {
    constexpr int kSamples = 30000;
    auto usb = std::make_shared<SimulatedUsbDriver>(SimClock::Mode::Virtual);
    usb->AddController(SimulationConfig{});
    ScriptedShell shell;
    Ctz4870Dlg window(usb, shell);
    window.OptionsDialog().sampleCount = kSamples;
    window.ApplyOptions();
    window.show();
    if (panelOpen) window.OnCommand(MenuCommand::kNoiseAnalysis);
    Pump(std::chrono::milliseconds(50));

    // A real collection, so that the panel analyses only when due, as during
    // a run. No events are processed between the rounds, so the window's own
    // timer takes no tick of its own.
    window.OnCollect();
    while (window.Session().Snapshot().count < kSamples)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    double total = 0.0;
    constexpr int kRounds = 200;
    for (int round = 0; round < kRounds; ++round) {
        const double start = ThreadMicroseconds();
        window.UpdateStatus();
        window.Client()->repaint();
        total += ThreadMicroseconds() - start;
        std::this_thread::sleep_for(std::chrono::milliseconds(Ctz4870Dlg::kTimerPeriodMs));
    }
    window.OnCollect();
    if (panelOpen && window.NoisePanel()->View().Figures().count != kSamples)
        std::fprintf(stderr, "the panel analysed %lld samples, not %d\n",
                     static_cast<long long>(window.NoisePanel()->View().Figures().count), kSamples);
    window.OnExit();
    return total / kRounds;
}

// Samples per second the worker reads from a controller that answers at the
// hardware's pace, over two seconds.
double CaptureRate(bool minimised) {
    auto usb = std::make_shared<SimulatedUsbDriver>(SimClock::Mode::Real);
    const std::string serial = usb->AddController(SimulationConfig{});
    ScriptedShell shell;
    Ctz4870Dlg window(usb, shell);
    if (minimised)
        window.showMinimized();
    else
        window.show();
    Pump(std::chrono::milliseconds(50));
    window.OnCollect();
    Pump(std::chrono::milliseconds(300));
    const auto before = usb->Stats(serial).samplesServed;
    const auto start = Clock::now();
    Pump(std::chrono::seconds(2));
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const auto served = usb->Stats(serial).samplesServed - before;
    window.OnExit();
    return static_cast<double>(served) / seconds;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The window reads and writes preferences; the run keeps them away from
    // the user's own.
    QTemporaryDir appData;
    qputenv("APPDATA", appData.path().toLocal8Bit());

    const double small = TickMicroseconds(1000);
    const double large = TickMicroseconds(30000);
    const double tickRatio = large / small;
    std::printf("tick at 1000 samples: %.0f us, at 30000: %.0f us, ratio %.2f (limit 3)\n", small, large,
                tickRatio);

    const double closed = RunTickMicroseconds(false);
    const double open = RunTickMicroseconds(true);
    const double panelRatio = open / closed;
    std::printf(
        "mean run tick at 30000 samples: %.0f us, with the noise panel open: %.0f us, ratio %.2f "
        "(limit 1.5)\n",
        closed, open, panelRatio);

    const double hidden = CaptureRate(true);
    const double shown = CaptureRate(false);
    const double rateRatio = shown / hidden;
    std::printf("capture rate minimised: %.0f/s, with both plots shown: %.0f/s, ratio %.3f (at least 0.9)\n",
                hidden, shown, rateRatio);
    return tickRatio <= 3.0 && panelRatio <= 1.5 && rateRatio >= 0.9 ? 0 : 1;
}
