/*
 * Runs several capture sessions against one shared simulated driver and checks that they start
 * together without disturbing each other. Each session sees the driver through a wrapper for one
 * serial number, and the controllers have clocks of their own. The gate is made for the number of
 * boards and handed to each session before any of them starts. The first test drives the gate with
 * bare threads, the others with whole sessions.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "acquisition/StartGate.h"
#include "platform/usb/SelectedDeviceUsbDriver.h"
#include "session/CaptureSession.h"
#include "session/KeptWorkerError.h"
#include "sim/SimulatedUsbDriver.h"

namespace tz4870 {

// Several sessions side by side on one backend, each narrowed to its own
// controller, started together through one gate.
namespace {

using namespace std::chrono_literals;

// Polls until the condition holds or 20 seconds have passed. The condition is tried before the
// clock is looked at, so it runs at least once.
bool Eventually(const std::function<bool()>& condition) {
    const auto limit = std::chrono::steady_clock::now() + 20s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(200us);
    }
    return true;
}

TEST(StartGate, HoldsEveryBoardUntilTheLastHasArrivedOrWithdrawn) {
    StartGate gate(3);
    std::atomic<int> through{0};
    std::thread first([&] {
        gate.Arrive();
        ++through;
    });
    std::thread second([&] {
        gate.Arrive();
        ++through;
    });
    // Gives both threads time to reach the gate, so that a gate which let them through early would
    // be seen.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(through.load(), 0);
    // Two arrivals and one withdrawal make up the three the gate was built for.
    gate.Withdraw();
    first.join();
    second.join();
    EXPECT_EQ(through.load(), 2);

    StartGate cancelled(2);
    std::thread waiting([&] { cancelled.Arrive(); });
    // Only one of the two expected boards comes, so the join below would hang unless Open lets it
    // through. Open may run before or after Arrive, and both orders must work.
    cancelled.Open();
    waiting.join();
}

// Members are destroyed in reverse order, so the session goes before the errors object it was
// given.
struct Board {
    KeptWorkerError errors;
    std::unique_ptr<CaptureSession> session;
};

TEST(SeveralBoardsSession, CollectTogetherWhileOneBoardFailsItsReset) {
    auto driver = std::make_shared<SimulatedUsbDriver>();
    const std::vector<std::string> configs = {"seed=1;clock=virtual", "seed=2;clock=virtual;fault=hello:7",
                                              "part=TZ48016C-6;seed=3;clock=virtual"};
    // Sized once, before the sessions are made: growing the vector later would move the errors
    // objects the sessions were given.
    std::vector<Board> boards(configs.size());
    const auto gate = std::make_shared<StartGate>(static_cast<int>(configs.size()));
    for (std::size_t i = 0; i < configs.size(); ++i) {
        const std::string serial = driver->AddControllerWithOwnClock(SimulationConfig::Parse(configs[i]));
        boards[i].session = std::make_unique<CaptureSession>(
            std::make_shared<SelectedDeviceUsbDriver>(driver, serial), boards[i].errors);
        boards[i].session->OpenLink(true);
        boards[i].session->SetStartGate(gate);
    }
    for (auto& board : boards) board.session->StartCollection();
    // Board 1 carries the hello fault and is left out. The gate counts three boards, so the other
    // two reach 100 codes only if the failing one does not keep it shut.
    for (const std::size_t i : {0u, 2u}) {
        EXPECT_TRUE(Eventually([&] { return boards[i].session->Snapshot().count >= 100; })) << i;
    }
    // The worker must have finished before its error is looked at.
    boards[1].session->WaitForWorker();
    ASSERT_TRUE(boards[1].errors.Error());
    EXPECT_EQ(boards[1].errors.Error()->fault, WorkerError::Fault::Reset);
    for (auto& board : boards) board.session->StopCollection();
    EXPECT_FALSE(boards[0].errors.Error());
    EXPECT_EQ(boards[2].session->Board().resolutionBits, 16);
}

// Acquire on several threads at once, the way tz4870-cli capture and the
// Python module read boards together: each board's codes are its own.
TEST(SeveralBoardsSession, AcquireOnSeveralThreadsGivesEachBoardItsOwnCodes) {
    auto driver = std::make_shared<SimulatedUsbDriver>();
    const std::vector<std::string> configs = {"seed=5;clock=virtual;drift=90000", "seed=6;clock=virtual;drift=-90000"};
    std::vector<Board> boards(configs.size());
    std::vector<AcquiredCodes> read(configs.size());
    const auto gate = std::make_shared<StartGate>(static_cast<int>(configs.size()));
    std::vector<std::thread> readers;
    for (std::size_t i = 0; i < configs.size(); ++i) {
        const std::string serial = driver->AddControllerWithOwnClock(SimulationConfig::Parse(configs[i]));
        boards[i].session = std::make_unique<CaptureSession>(
            std::make_shared<SelectedDeviceUsbDriver>(driver, serial), boards[i].errors);
        boards[i].session->SetStartGate(gate);
    }
    for (std::size_t i = 0; i < configs.size(); ++i) {
        // The index is captured by value because the loop goes on changing it. Each thread writes
        // only its own element of read, so no lock is needed.
        readers.emplace_back([&, i] { read[i] = boards[i].session->Acquire(500); });
    }
    for (auto& reader : readers) reader.join();
    for (std::size_t i = 0; i < configs.size(); ++i) {
        // The same configuration, alone on a fresh driver with no gate, gives the codes to expect.
        // Seeds and drifts differ between the boards, so swapped or mixed codes would show.
        auto alone = std::make_shared<SimulatedUsbDriver>(SimClock::Mode::Virtual);
        alone->AddController(SimulationConfig::Parse(configs[i]));
        KeptWorkerError errors;
        CaptureSession session(alone, errors);
        EXPECT_EQ(read[i].codes, session.Acquire(500).codes) << i;
    }
}

}  // namespace

}  // namespace tz4870
