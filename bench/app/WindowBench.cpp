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
#include "ui/LinearityPanel.h"
#include "ui/NoiseAnalysisPanel.h"
#include "ui/SinePanel.h"

using namespace tz4870;

// Ratios, not times: the machines this runs on drift too much for absolute
// figures. A tick at 30000 samples may cost at most 3 times a tick at 1000,
// and at most 1.5 times as much with an analysis panel open (noise,
// linearity or sine, each on its own);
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

// What the simulated converter reads in a run: its default noise around
// mid-scale, or a sine overdriving both ends of its 12 bits, so that the
// linearity and sine panels do their whole analysis rather than refuse the
// record.
enum class Input { Noise, Sine };

// Mean time of one tick of a run at 30000 samples, the ticks 15 ms apart as
// the display timer spaces them, with the panel of `panelCommand` open (0:
// none). The mean, not the median: the panel's analysis runs on one tick in
// about seventeen, and its cost must show spread over them. A panel that
// analyses on a thread of its own is waited for before the run ends, and
// that thread's time is not the UI thread's: what shows is what the window
// pays.
double RunTickMicroseconds(int panelCommand, Input input) {
    // A window of its own: the panel a run leaves open is remembered in the
    // window's file and would be open again in the next run.
    QTemporaryDir appData;
    qputenv("APPDATA", appData.path().toLocal8Bit());
    constexpr int kSamples = 30000;
    auto usb = std::make_shared<SimulatedUsbDriver>(SimClock::Mode::Virtual);
    usb->AddController(input == Input::Sine ? SimulationConfig::Parse("signal=sine;freq=61.7;amp=2.2")
                                            : SimulationConfig{});
    ScriptedShell shell;
    Ctz4870Dlg window(usb, shell);
    window.OptionsDialog().sampleCount = kSamples;
    window.ApplyOptions();
    window.show();
    if (panelCommand != 0) window.OnCommand(panelCommand);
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
    if (panelCommand == MenuCommand::kNoiseAnalysis &&
        window.NoisePanel()->View().Figures().count != kSamples)
        std::fprintf(stderr, "the panel analysed %lld samples, not %d\n",
                     static_cast<long long>(window.NoisePanel()->View().Figures().count), kSamples);
    if (panelCommand == MenuCommand::kLinearity) {
        while (window.LinearityAnalysisPanel()->Busy()) Pump(std::chrono::milliseconds(5));
        if (!window.LinearityAnalysisPanel()->View().Result())
            std::fprintf(stderr, "the linearity panel gave no figures: %s\n",
                         window.LinearityAnalysisPanel()->View().FigureLines().front().c_str());
    }
    if (panelCommand == MenuCommand::kSineAnalysis) {
        while (window.SineAnalysisPanel()->Busy()) Pump(std::chrono::milliseconds(5));
        if (!window.SineAnalysisPanel()->View().Result())
            std::fprintf(stderr, "the sine panel gave no figures: %s\n",
                         window.SineAnalysisPanel()->View().FigureLines().front().c_str());
    }
    window.OnExit();
    return total / kRounds;
}

// Samples per second the worker reads from a controller that answers at the
// hardware's pace, over two seconds.
double CaptureRate(bool minimised) {
    QTemporaryDir appData;
    qputenv("APPDATA", appData.path().toLocal8Bit());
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

    const struct {
        const char* name;
        int command;
        Input input;
    } panels[] = {
        {"noise", MenuCommand::kNoiseAnalysis, Input::Noise},
        {"linearity", MenuCommand::kLinearity, Input::Sine},
        {"sine", MenuCommand::kSineAnalysis, Input::Sine},
    };
    // Medians of alternating runs: one run's mean swings by a third with
    // what else the machine does.
    constexpr int kPairs = 5;
    const auto median = [](std::vector<double> values) {
        std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
        return values[values.size() / 2];
    };
    bool panelsWithin = true;
    for (const auto& panel : panels) {
        std::vector<double> closedTimes;
        std::vector<double> openTimes;
        for (int pair = 0; pair < kPairs; ++pair) {
            closedTimes.push_back(RunTickMicroseconds(0, panel.input));
            openTimes.push_back(RunTickMicroseconds(panel.command, panel.input));
        }
        const double closed = median(closedTimes);
        const double open = median(openTimes);
        const double panelRatio = open / closed;
        panelsWithin = panelsWithin && panelRatio <= 1.5;
        std::printf(
            "mean run tick at 30000 samples (median of %d runs): %.0f us, with the %s panel open: %.0f us, "
            "ratio %.2f (limit 1.5)\n",
            kPairs, closed, panel.name, open, panelRatio);
    }

    const double hidden = CaptureRate(true);
    const double shown = CaptureRate(false);
    const double rateRatio = shown / hidden;
    std::printf("capture rate minimised: %.0f/s, with both plots shown: %.0f/s, ratio %.3f (at least 0.9)\n",
                hidden, shown, rateRatio);
    return tickRatio <= 3.0 && panelsWithin && rateRatio >= 0.9 ? 0 : 1;
}
