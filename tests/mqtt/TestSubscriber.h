/*
 * Collects what a broker delivers so that a test can wait for it and inspect it. The connection's
 * callback appends each message under the mutex and wakes WaitFor(), while Messages() and
 * Payloads() work on copies.
 */
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "mqtt/MqttConnection.h"

namespace tz4870 {

// Everything published on `filter`, as (topic, payload) pairs in arrival order.
class TestSubscriber {
  public:
    TestSubscriber(const std::string& url, const std::string& filter, std::string caFile = "")
        : connection(Options(url, std::move(caFile)),
                     [this](const std::string& topic, const std::string& payload) {
                         std::lock_guard guard(mutex);
                         messages.emplace_back(topic, payload);
                         arrived.notify_all();
                     }) {
        connection.Subscribe(filter, 1);
        connection.WaitForConnection(std::chrono::steady_clock::now() + std::chrono::seconds(10));
        // The subscription is in place once its own probe comes back.
        connection.Publish("tz4870-test/probe", "probe", 1, false);
    }

    // Until `condition` holds for the messages so far, or 20 s.
    bool WaitFor(
        const std::function<bool(const std::vector<std::pair<std::string, std::string>>&)>& condition) {
        // The condition is tested before the first wait, so messages that came earlier count. It
        // runs with the mutex held and must not call Messages() or Payloads(), which would lock it
        // again and deadlock. False means that 20 s passed without it holding.
        std::unique_lock guard(mutex);
        return arrived.wait_for(guard, std::chrono::seconds(20), [&] { return condition(messages); });
    }
    std::vector<std::pair<std::string, std::string>> Messages() {
        std::lock_guard guard(mutex);
        return messages;
    }
    // Selects by the end of the topic, so "/codes" gathers that channel from every board. An empty
    // `topicEnd` matches all messages.
    std::vector<std::string> Payloads(const std::string& topicEnd) {
        std::vector<std::string> payloads;
        for (const auto& [topic, payload] : Messages())
            if (topic.size() >= topicEnd.size() &&
                topic.compare(topic.size() - topicEnd.size(), topicEnd.size(), topicEnd) == 0)
                payloads.push_back(payload);
        return payloads;
    }

  private:
    static MqttConnection::Options Options(const std::string& url, std::string caFile) {
        MqttConnection::Options options;
        options.url = MqttUrl::Parse(url);
        options.caFile = std::move(caFile);
        return options;
    }

    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::pair<std::string, std::string>> messages;
    // Must stay the last member: its callback uses the three above, so they have to be built
    // before it and destroyed after it.
    MqttConnection connection;
};

}  // namespace tz4870
