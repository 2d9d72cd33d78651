#include <time.h>

#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "app/BoardPanes.h"
#include "app/Ctz4870Dlg.h"
#include "app/MainMenu.h"
#include "platform/shell/ScriptedShell.h"
#include "sim/SimulatedUsbDriver.h"

using namespace tz4870;

// The window collecting from three simulated boards (Tools > Collect All) at
// the default display, beside the window collecting from one: the process's
// CPU per board may be at most 1.3 times that of one board alone. The
// boards run on the real clock, so that each reads at a controller's pace.
//
// usage: several_boards_window_bench [RUNS (default 3)] [SECONDS (default 3)]
namespace {

using Clock = std::chrono::steady_clock;
constexpr double kMostRatio = 1.3;

double ProcessSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void Pump(std::chrono::milliseconds duration) {
    const auto end = Clock::now() + duration;
    while (Clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// CPU seconds per board per second of collecting.
double CpuPerBoard(int boards, int seconds) {
    auto usb = std::make_shared<SimulatedUsbDriver>(SimClock::Mode::Real);
    const char* parts[] = {"part=TZ48010C-2", "part=TZ48016C-6", "part=TZ48018C-8"};
    for (int i = 0; i < boards; ++i) usb->AddControllerWithOwnClock(SimulationConfig::Parse(parts[i]));
    ScriptedShell shell;
    Ctz4870Dlg window(usb, shell);
    window.show();
    const auto ready = Clock::now() + std::chrono::seconds(10);
    while ((window.FirstSearchPending() || window.Boards().Count() + 1 < static_cast<std::size_t>(boards)) &&
           Clock::now() < ready) {
        Pump(std::chrono::milliseconds(20));
    }
    window.OnCommand(MenuCommand::kCollectAll);
    Pump(std::chrono::milliseconds(500));
    const double start = ProcessSeconds();
    const auto wallStart = Clock::now();
    Pump(std::chrono::seconds(seconds));
    const double cpu = ProcessSeconds() - start;
    const double wall = std::chrono::duration<double>(Clock::now() - wallStart).count();
    window.OnCommand(MenuCommand::kPauseAll);
    window.OnExit();
    return cpu / wall / boards;
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir appData;
    qputenv("APPDATA", appData.path().toLocal8Bit());
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::atoi(argv[1]) : 3;
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 3;
    std::vector<double> ratios;
    for (int i = 0; i < runs; ++i) {
        const double one = CpuPerBoard(1, seconds);
        const double three = CpuPerBoard(3, seconds);
        ratios.push_back(three / one);
        std::printf("run %d: one board %.3f of a core, three boards %.3f per board, ratio %.2f\n", i + 1, one,
                    three, ratios.back());
    }
    const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
    const bool good = *high <= kMostRatio;
    std::printf("CPU per board, three boards / one: %.2f to %.2f (limit %.1f): %s\n", *low, *high, kMostRatio,
                good ? "PASS" : "FAIL");
    return good ? 0 : 1;
}
