/*
 * Runs one worker thread at a time and holds what it shares with its controller: atomic run flags,
 * the device link, the display window and a start gate. StartWorker raises the flags before the
 * thread exists; RequestStop lowers them, then wakes both the condition variable and the link's
 * own waits. One mutex orders a stop against the period wait and sample insertion.
 */
#include "acquisition/CaptureOwner.h"

#include <system_error>
#include <utility>

namespace tz4870 {

CaptureOwner::~CaptureOwner() {
    StopWorker(true);
}

bool CaptureOwner::PauseUnlessStopped(std::chrono::milliseconds duration) {
    std::unique_lock guard(lock);
    // wait_for returns the predicate's last value: a full pause with collecting still set gives
    // false, negated to true; a run already stopped gives false without waiting.
    return !stopped.wait_for(guard, duration, [this] { return !collecting; });
}

void CaptureOwner::StartWorker(bool log, std::function<void()> procedure) {
    // Assigning to a std::thread that is still joinable terminates the program, so the last worker
    // is joined first.
    JoinWorker();
    if (log) logging = true;
    linkStop.Clear();
    collecting = true;
    workerRunning = true;
    try {
        worker = std::thread([this, procedure = std::move(procedure)] {
            procedure();
            workerRunning = false;
        });
    } catch (const std::system_error&) {
        if (log) logging = false;
        collecting = false;
        workerRunning = false;
        throw;
    }
}

void CaptureOwner::RequestStop(bool cancelLog) {
    {
        // Under the lock, so that a worker between its check of the flag and
        // its wait cannot miss the wake-up.
        std::lock_guard guard(lock);
        if (cancelLog) logging = false;
        collecting = false;
    }
    stopped.notify_all();
    linkStop.Request();
}

void CaptureOwner::StopWorker(bool cancelLog) {
    RequestStop(cancelLog);
    JoinWorker();
}

void CaptureOwner::JoinWorker() {
    if (worker.joinable()) worker.join();
}

void CaptureOwner::SetStartGate(std::shared_ptr<StartGate> gate) {
    std::lock_guard guard(lock);
    startGate = std::move(gate);
}

std::shared_ptr<StartGate> CaptureOwner::TakeStartGate() {
    std::lock_guard guard(lock);
    return std::exchange(startGate, nullptr);
}

void CaptureOwner::EndLogging() {
    logging = false;
    collecting = false;
}

void CaptureOwner::AdoptLink(std::unique_ptr<DataCapture> link) {
    std::lock_guard guard(lock);
    dataCapture = std::move(link);
}

bool CaptureOwner::AddWhileCollecting(std::int32_t code, std::int64_t stampNs) {
    std::lock_guard guard(lock);
    if (!collecting) return false;
    displayWindow.AddSample(code, stampNs);
    return true;
}

void CaptureOwner::ReleaseLink() {
    // Declared outside the locked block, so the link is destroyed after the mutex is released and
    // closing the device holds up no other caller.
    std::unique_ptr<DataCapture> link;
    {
        std::lock_guard guard(lock);
        link = std::move(dataCapture);
    }
}

std::string CaptureOwner::LinkSerialNumber() const {
    std::lock_guard guard(lock);
    return dataCapture ? dataCapture->SerialNumber() : std::string();
}

bool CaptureOwner::HasLink() const {
    std::lock_guard guard(lock);
    return dataCapture != nullptr;
}

}  // namespace tz4870
