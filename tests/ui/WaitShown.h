#pragma once

#include <QCoreApplication>
#include <chrono>
#include <thread>

#include "ui/AnalysisPanel.h"

namespace tz4870 {

// Runs the event loop until the panel has shown what it was asked for (a
// panel analysing on a thread of its own posts its result).
inline void WaitShown(const AnalysisPanel& panel) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (panel.Busy() && std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace tz4870
