#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

#include "mqtt/MqttConnection.h"
#include "mqtt/StationMessages.h"
#include "session/CodeSink.h"

namespace tz4870 {

// A station's publisher: a code sink that tells the broker the station's
// state (retained), each run's start and end, its codes in order (QoS 1),
// and its figures once a second. It never holds up the run: it runs on its
// sink's own thread, and while the broker is slow or away it waits there
// for at most kWindow unacknowledged messages, so that its sink queue fills
// and drops its oldest batches, counted; the next batch after a loss is
// preceded by a gap message saying how many codes are missing from where.
//
// Thread rules: the sink calls on its delivery thread; Announce, SignOff,
// GiveUpWaiting and the counts from any thread.
class StationPublisher : public CodeSink {
  public:
    static constexpr std::size_t kWindow = 64;

    struct Station {
        std::string prefix;
        std::string host;
        std::string serial;
        std::string part;
        std::int32_t bits = 12;
    };

    StationPublisher(MqttConnection& connection, Station station);

    // The will for the connection: the retained offline status.
    static std::string OfflineStatus(const Station& station);

    // Publishes the retained idle status (at the start).
    void Announce();
    // Publishes the retained offline status (a clean exit: the broker sends
    // the will only for a station that died).
    void SignOff();
    // From now on nothing waits for the broker: what cannot be queued is lost.
    void GiveUpWaiting();

    void RunStarted(const RunInfo& run) override;
    bool Take(const CodeBatch& batch) override;
    void RunEnded(const RunInfo& run, const RunEnd& end) override;

    // Codes of the runs that never reached the broker's queue: dropped by
    // the sink queue while the broker was away, seen as gaps.
    std::int64_t LostCodes() const { return lost; }
    const StationTopics& Topics() const { return topics; }

  private:
    void PublishStatus(const std::string& state, const std::string& run, const std::string& message);
    void WaitForRoom();
    void AddToFigures(const CodeBatch& batch);

    MqttConnection& connection;
    Station station;
    StationTopics topics;
    std::atomic<bool> givenUp{false};
    std::atomic<std::int64_t> lost{0};

    // The delivery thread's own.
    std::int64_t expected = 0;
    std::int64_t runLost = 0;
    double sum = 0;
    double sumOfSquares = 0;
    std::int64_t windowCodes = 0;
    std::int64_t windowStartNs = -1;
    std::int64_t lastStampNs = 0;
};

}  // namespace tz4870
