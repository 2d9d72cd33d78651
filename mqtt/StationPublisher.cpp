/*
 * Publishes a run as it happens: RunStarted resets the counters and announces the run, Take sends
 * each batch and RunEnded sums up. Take compares a batch's first index with the one expected,
 * sends a gap message for what is missing and then feeds the figures, which go out when the stamps
 * span a second. After a start or a batch the delivery thread waits for the broker to catch up,
 * until GiveUpWaiting or a refusal ends the waiting.
 */
#include "mqtt/StationPublisher.h"

#include <cmath>

#include "mqtt/JsonText.h"

namespace tz4870 {

namespace {

constexpr std::int64_t kFiguresEveryNs = 1'000'000'000;
// How long one wait for the broker's acknowledgements lasts before the
// publisher looks again whether it should give up.
constexpr auto kAckPoll = std::chrono::milliseconds(100);

std::string StateOf(RunInfo::Kind kind) {
    return kind == RunInfo::Kind::Log ? "logging" : "collecting";
}

}  // namespace

// The topics are built from this->station because the parameter has been moved from by then. This
// needs `station` to be declared before `topics` in the class.
StationPublisher::StationPublisher(MqttConnection& connection, Station station)
    : connection(connection),
      station(std::move(station)),
      topics(this->station.prefix, this->station.host, this->station.serial) {}

// Static because a will is handed over when connecting, and a publisher needs its connection
// first. The time in it is that of this call, not of the station's death.
std::string StationPublisher::OfflineStatus(const Station& station) {
    return StationMessages::Status("offline", station.part, station.bits, "", "", NowUtcNs());
}

void StationPublisher::Announce() {
    PublishStatus("idle", "", "");
}

void StationPublisher::SignOff() {
    PublishStatus("offline", "", "");
}

void StationPublisher::GiveUpWaiting() {
    givenUp = true;
}

// Sent with QoS 1 and retained, so a later subscriber learns the latest state at once.
void StationPublisher::PublishStatus(const std::string& state, const std::string& run,
                                     const std::string& message) {
    connection.Publish(topics.status,
                       StationMessages::Status(state, station.part, station.bits, run, message, NowUtcNs()),
                       1, true);
}

void StationPublisher::RunStarted(const RunInfo& run) {
    // Kept so that later idle and offline statuses name the part and bits of the latest run.
    station.part = run.part;
    station.bits = run.bits;
    // Codes are numbered from 0 in each run, so a first batch starting at 512 already shows a loss
    // of 512.
    expected = 0;
    runLost = 0;
    sum = sumOfSquares = 0;
    windowCodes = 0;
    windowStartNs = -1;
    PublishStatus(StateOf(run.kind), run.id, "");
    connection.Publish(topics.run, StationMessages::RunStart(run, station.host), 1, false);
    WaitForRoom();
}

// With 1000 expected and a batch starting at 1500, a gap of 500 from 1000 goes out first, then the
// batch. The gap must precede the codes so that a reader can take them in order.
bool StationPublisher::Take(const CodeBatch& batch) {
    const std::string run = batch.run ? batch.run->id : "";
    if (batch.first > expected) {
        const std::int64_t missing = batch.first - expected;
        runLost += missing;
        lost += missing;
        connection.Publish(topics.codes, StationMessages::Gap(run, expected, missing), 1, false);
    }
    expected = batch.first + static_cast<std::int64_t>(batch.codes.size());
    connection.Publish(topics.codes, StationMessages::Codes(batch), 1, false);
    if (batch.run) AddToFigures(batch);
    WaitForRoom();
    return true;
}

// Gathers whole batches into a window and publishes once the window's stamps span a second, so its
// length varies with the batch size.
void StationPublisher::AddToFigures(const CodeBatch& batch) {
    for (const std::int32_t code : batch.codes) {
        sum += code;
        sumOfSquares += static_cast<double>(code) * code;
    }
    windowCodes += static_cast<std::int64_t>(batch.codes.size());
    if (batch.stampsNs.empty()) return;
    if (windowStartNs < 0) windowStartNs = batch.stampsNs.front();
    lastStampNs = batch.stampsNs.back();
    const std::int64_t spanNs = lastStampNs - windowStartNs;
    if (spanNs < kFiguresEveryNs) return;
    StationMessages::Figures figures;
    // Take has already moved `expected` past this batch, so the count includes it.
    figures.count = expected;
    figures.window = windowCodes;
    // N codes have N - 1 intervals between them: 1001 codes over exactly one second make 1000 Hz.
    figures.rateHz = static_cast<double>(windowCodes - 1) * 1e9 / static_cast<double>(spanNs);
    figures.dcCodes = sum / static_cast<double>(windowCodes);
    // The RMS is taken about the mean: codes 1 and 3 have mean 2 and mean square 5, so it is
    // sqrt(5 - 4) = 1. Rounding can push the difference just below zero for a steady input, and
    // the max keeps that from becoming NaN.
    figures.rmsCodes = std::sqrt(
        std::max(0.0, sumOfSquares / static_cast<double>(windowCodes) - figures.dcCodes * figures.dcCodes));
    connection.Publish(topics.figures, StationMessages::FiguresOf(*batch.run, figures, NowUtcNs()), 0, false);
    sum = sumOfSquares = 0;
    windowCodes = 0;
    windowStartNs = -1;
}

// Puts together a line such as "900 of 1000 points, cancelled; 64 codes lost on the way to the
// broker". The total is left out when none was announced.
void StationPublisher::RunEnded(const RunInfo& run, const RunEnd& end) {
    std::string message = std::to_string(end.codes) + " of " + std::to_string(run.announced) + " points";
    if (run.announced == 0) message = std::to_string(end.codes) + " points";
    if (end.kind == RunEnd::Kind::Cancelled) message += ", cancelled";
    if (!end.message.empty()) message += ": " + end.message;
    if (runLost > 0) message += "; " + std::to_string(runLost) + " codes lost on the way to the broker";
    connection.Publish(topics.run, StationMessages::RunEnd(run, end, runLost, message, NowUtcNs()), 1, false);
    PublishStatus(end.kind == RunEnd::Kind::Failed ? "error" : "idle", run.id,
                  end.kind == RunEnd::Kind::Failed ? end.message : "");
}

// Waits in slices of kAckPoll, so GiveUpWaiting from another thread is noticed after about 100 ms
// at most. A refused connection ends the wait too, as it would otherwise go on until then.
void StationPublisher::WaitForRoom() {
    while (!givenUp) {
        if (connection.CurrentState() == MqttConnection::State::Refused) return;
        if (connection.WaitForUnacknowledged(kWindow, std::chrono::steady_clock::now() + kAckPoll)) return;
    }
}

}  // namespace tz4870
