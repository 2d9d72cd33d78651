/*
 * Checks how BackgroundAnalysis runs submitted work off the receiver's thread and hands each
 * result back as a function to be called on that thread. A Gate holds the first analysis inside
 * its work, so that the tests can submit more requests, or destroy the object, at a moment they
 * know it is running. Results arrive through Qt's event loop, which the tests have to run
 * themselves.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "ui/BackgroundAnalysis.h"

namespace tz4870 {

namespace {

using namespace std::chrono_literals;

// Processes events while it waits, since results are shown on this thread. It gives up after 10
// seconds without an error, so the caller has to check Busy() afterwards.
void WaitIdle(const BackgroundAnalysis& background) {
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (background.Busy() && std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(1ms);
    }
}

// A gate the first analysis waits at, so that the test decides when it ends.
struct Gate {
    // Guards both flags. Waiting on a flag rather than on the notification alone means that a call
    // made before the other side waits is not lost.
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool open = false;

    void Enter() {
        std::unique_lock lock(mutex);
        entered = true;
        changed.notify_all();
        changed.wait(lock, [this] { return open; });
    }
    void AwaitEntered() {
        std::unique_lock lock(mutex);
        // Limited to 10 seconds, so an analysis that does not start fails the test instead of
        // hanging it.
        changed.wait_for(lock, 10s, [this] { return entered; });
    }
    void Open() {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
};

// While one analysis runs, only the newest of the requests made meanwhile
// is analysed; every result is shown on the receiver's thread.
TEST(BackgroundAnalysis, TheNewestRequestReplacesTheOneWaiting) {
    QObject receiver;
    Gate gate;
    std::vector<int> shown;
    std::vector<bool> onReceiversThread;
    {
        BackgroundAnalysis background(receiver);
        const auto request = [&](int n) {
            background.Submit([&, n]() -> BackgroundAnalysis::Show {
                // Only the first request waits at the gate; 2 and 3 are submitted while it is held
                // there.
                if (n == 1) gate.Enter();
                return [&, n] {
                    shown.push_back(n);
                    onReceiversThread.push_back(QThread::currentThread() == receiver.thread());
                };
            });
        };
        request(1);
        gate.AwaitEntered();
        request(2);
        request(3);
        EXPECT_TRUE(background.Busy());
        gate.Open();
        WaitIdle(background);
        EXPECT_FALSE(background.Busy());
    }
    // Request 2 was still waiting when 3 came, so it was dropped without being run.
    EXPECT_EQ(shown, (std::vector<int>{1, 3}));
    EXPECT_EQ(onReceiversThread, (std::vector<bool>{true, true}));
}

// Going away while an analysis runs waits for it and shows nothing more.
TEST(BackgroundAnalysis, EndingJoinsTheRunningAnalysisAndDropsItsResult) {
    QObject receiver;
    Gate gate;
    bool shown = false;
    std::thread opener;
    {
        BackgroundAnalysis background(receiver);
        background.Submit([&]() -> BackgroundAnalysis::Show {
            gate.Enter();
            return [&] { shown = true; };
        });
        // Without this the object could be destroyed before the analysis had started, and there
        // would be nothing to join.
        gate.AwaitEntered();
        // The gate must be opened from another thread, because this one is about to block in the
        // destructor at the end of the block.
        opener = std::thread([&] {
            std::this_thread::sleep_for(20ms);
            gate.Open();
        });
    }
    opener.join();
    // Gives a result still in the queue the chance to run; without it `shown` would stay false
    // even if one had been posted.
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown);
}

}  // namespace

}  // namespace tz4870
