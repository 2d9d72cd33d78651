#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/mqtt/TestBroker.h"
#include "tests/mqtt/TestSubscriber.h"
#include "tests/tools/ChildProcess.h"

namespace tz4870 {

namespace {

using namespace std::chrono_literals;
constexpr auto kLimit = std::chrono::seconds(60);

// The whole number after "key": in a payload.
long long Field(const std::string& payload, const std::string& key) {
    const auto at = payload.find("\"" + key + "\":");
    if (at == std::string::npos) return -1;
    return std::stoll(payload.substr(at + key.size() + 3));
}

std::string Text(const std::string& payload, const std::string& key) {
    const auto at = payload.find("\"" + key + "\":\"");
    if (at == std::string::npos) return "";
    const auto start = at + key.size() + 4;
    return payload.substr(start, payload.find('"', start) - start);
}

std::vector<std::int32_t> Codes(const std::string& payload) {
    std::vector<std::int32_t> codes;
    const auto start = payload.find("\"codes\":[") + 9;
    const auto end = payload.find(']', start);
    std::string list = payload.substr(start, end - start);
    for (std::size_t at = 0; at < list.size();) {
        const auto comma = list.find(',', at);
        codes.push_back(std::stoi(list.substr(at, comma - at)));
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    return codes;
}

std::vector<std::int32_t> FileCodes(const std::filesystem::path& path, bool* ended) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::int32_t> codes;
    std::string line;
    for (int i = 0; i < 5; ++i) std::getline(in, line);
    *ended = false;
    while (std::getline(in, line)) {
        if (line == "END\r") {
            *ended = true;
            break;
        }
        codes.push_back(std::stoi(line));
    }
    return codes;
}

// The codes the run's messages carried, placed at their index in the run;
// `board` picks one board's topics.
std::map<long long, std::int32_t> Published(TestSubscriber& subscriber, const std::string& board = "") {
    std::map<long long, std::int32_t> byIndex;
    for (const std::string& payload : subscriber.Payloads(board + "/codes")) {
        const long long first = Field(payload, "first");
        const auto codes = Codes(payload);
        for (std::size_t i = 0; i < codes.size(); ++i) byIndex[first + static_cast<long long>(i)] = codes[i];
    }
    return byIndex;
}

std::size_t RunsEnded(const std::vector<std::pair<std::string, std::string>>& messages) {
    return static_cast<std::size_t>(std::count_if(messages.begin(), messages.end(), [](const auto& message) {
        return message.first.size() > 4 && message.first.compare(message.first.size() - 4, 4, "/run") == 0 &&
               message.second.find("\"event\":\"end\"") != std::string::npos;
    }));
}

bool RunEnded(const std::vector<std::pair<std::string, std::string>>& messages) {
    return RunsEnded(messages) > 0;
}

class PublishThroughBroker : public ::testing::Test {
  protected:
    void SetUp() override { std::filesystem::create_directories(folder); }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                   ("tz4870-publish-" + std::to_string(::getpid()) + "-" +
                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::path file = folder / "run.adc";
};

// What a station publishes of a log is what its file holds: every code in
// order, between the run's start and end, the status going from idle to
// logging to idle, and retained "offline" once the command has ended.
TEST_F(PublishThroughBroker, APublishedLogsCodesEqualItsFile) {
    TestBroker broker;
    TestSubscriber subscriber(broker.Url(), "tz4870/#");
    ChildProcess log({TZ4870_CLI, "log", "-o", file.string(), "--points", "3000", "--period", "0",
                      "--publish", broker.Url()},
                     {"TZ4870_SIMULATE=seed=5;clock=virtual"});
    ASSERT_EQ(log.Wait(kLimit), 0) << log.err;
    EXPECT_EQ(log.err, "");
    ASSERT_TRUE(subscriber.WaitFor([](const auto& messages) { return RunEnded(messages); }));

    bool ended = false;
    const auto written = FileCodes(file, &ended);
    ASSERT_TRUE(ended);
    ASSERT_EQ(written.size(), 3000u);
    const auto published = Published(subscriber);
    ASSERT_EQ(published.size(), written.size());
    for (std::size_t i = 0; i < written.size(); ++i)
        ASSERT_EQ(published.at(static_cast<long long>(i)), written[i]) << i;

    const auto runs = subscriber.Payloads("/run");
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(Text(runs[0], "kind"), "log");
    EXPECT_EQ(Field(runs[0], "announced"), 3000);
    EXPECT_EQ(Text(runs[1], "result"), "complete");
    EXPECT_EQ(Text(runs[1], "message"), "3000 of 3000 points");
    std::vector<std::string> states;
    for (const std::string& status : subscriber.Payloads("/status")) states.push_back(Text(status, "state"));
    EXPECT_EQ(states, (std::vector<std::string>{"idle", "logging", "idle", "offline"}));
    EXPECT_NE(subscriber.Messages().front().first.find("/HXSIM0001/"), std::string::npos);
}

// Several boards logged by one command: each board is a station of its own,
// under its own topics, its codes those of its own file and its retained
// status its own, from idle through logging to idle and "offline" at the end.
TEST_F(PublishThroughBroker, EveryBoardOfASeveralBoardLogIsPublishedAsItsOwnStation) {
    TestBroker broker;
    TestSubscriber subscriber(broker.Url(), "tz4870/#");
    ChildProcess log({TZ4870_CLI, "log", "--all", "-o", (folder / "{serial}.adc").string(), "--points",
                      "2000", "--period", "0", "--publish", broker.Url()},
                     {"TZ4870_SIMULATE=part=TZ48010C-2;seed=1|part=TZ48016C-6;seed=2|part=TZ48018C-8;seed=3;"
                      "clock=virtual"});
    ASSERT_EQ(log.Wait(kLimit), 0) << log.err;
    EXPECT_EQ(log.err.find("tz4870-cli log:"), std::string::npos) << log.err;
    ASSERT_TRUE(subscriber.WaitFor([](const auto& messages) { return RunsEnded(messages) == 3; }));

    for (const std::string serial : {"HXSIM0001", "HXSIM0002", "HXSIM0003"}) {
        const std::string board = "/" + serial;
        bool ended = false;
        const auto written = FileCodes(folder / (serial + ".adc"), &ended);
        ASSERT_TRUE(ended) << serial;
        ASSERT_EQ(written.size(), 2000u) << serial;
        const auto published = Published(subscriber, board);
        ASSERT_EQ(published.size(), written.size()) << serial;
        for (std::size_t i = 0; i < written.size(); ++i)
            ASSERT_EQ(published.at(static_cast<long long>(i)), written[i]) << serial << " " << i;
        std::vector<std::string> states;
        for (const std::string& status : subscriber.Payloads(board + "/status"))
            states.push_back(Text(status, "state"));
        EXPECT_EQ(states, (std::vector<std::string>{"idle", "logging", "idle", "offline"})) << serial;
        const auto runs = subscriber.Payloads(board + "/run");
        ASSERT_EQ(runs.size(), 2u) << serial;
        EXPECT_EQ(Text(runs[1], "message"), "2000 of 2000 points") << serial;
    }
}

// A station that dies shows as dead: the broker publishes its will, the
// retained "offline", to everyone who asks later.
TEST_F(PublishThroughBroker, TheRetainedStatusAndTheWillAfterKill9) {
    TestBroker broker;
    ChildProcess monitor({TZ4870_CLI, "monitor", "--publish", broker.Url()}, {"TZ4870_SIMULATE=seed=5"});
    {
        TestSubscriber watcher(broker.Url(), "tz4870/+/+/status");
        ASSERT_TRUE(watcher.WaitFor([](const auto& messages) {
            return !messages.empty() && messages.back().second.find("\"collecting\"") != std::string::npos;
        }));
    }
    TestSubscriber later(broker.Url(), "tz4870/+/+/status");
    ASSERT_TRUE(later.WaitFor([](const auto& messages) { return !messages.empty(); }));
    EXPECT_EQ(Text(later.Messages().back().second, "state"), "collecting") << "retained";

    monitor.Signal(SIGKILL);
    monitor.Wait(kLimit);
    // The broker notices the dead connection when its socket closes.
    ASSERT_TRUE(later.WaitFor([](const auto& messages) {
        return messages.back().second.find("\"offline\"") != std::string::npos;
    }));
    TestSubscriber afterwards(broker.Url(), "tz4870/+/+/status");
    ASSERT_TRUE(afterwards.WaitFor([](const auto& messages) { return !messages.empty(); }));
    EXPECT_EQ(Text(afterwards.Messages().back().second, "state"), "offline");
}

// A capture of several boards publishes each board's codes, exactly those
// of its own column, under its own topics.
TEST_F(PublishThroughBroker, EveryBoardOfASeveralBoardCaptureIsPublishedAsItsOwnStation) {
    TestBroker broker;
    TestSubscriber subscriber(broker.Url(), "tz4870/#");
    ChildProcess capture({TZ4870_CLI, "capture", "-n", "1500", "--device", "HXSIM0002", "--device",
                          "HXSIM0001", "--publish", broker.Url()},
                         {"TZ4870_SIMULATE=part=TZ48010C-2;seed=1|part=TZ48016C-6;seed=2;clock=virtual"});
    ASSERT_EQ(capture.Wait(kLimit), 0) << capture.err;
    ASSERT_TRUE(subscriber.WaitFor([](const auto& messages) { return RunsEnded(messages) == 2; }));
    std::vector<std::vector<std::int32_t>> columns(2);
    std::istringstream lines(capture.out);
    for (std::string line; std::getline(lines, line);) {
        const auto tab = line.find('\t');
        columns[0].push_back(std::stoi(line.substr(0, tab)));
        columns[1].push_back(std::stoi(line.substr(tab + 1)));
    }
    const std::vector<std::string> serials = {"HXSIM0002", "HXSIM0001"};
    for (std::size_t board = 0; board < serials.size(); ++board) {
        ASSERT_EQ(columns[board].size(), 1500u);
        const auto published = Published(subscriber, "/" + serials[board]);
        ASSERT_EQ(published.size(), columns[board].size()) << serials[board];
        for (std::size_t i = 0; i < columns[board].size(); ++i)
            ASSERT_EQ(published.at(static_cast<long long>(i)), columns[board][i])
                << serials[board] << " " << i;
    }
}

// Each board's latest state, by the serial in its status topic.
std::map<std::string, std::string> LatestStates(
    const std::vector<std::pair<std::string, std::string>>& messages) {
    std::map<std::string, std::string> states;
    for (const auto& [topic, payload] : messages) {
        const auto end = topic.rfind('/');
        const auto start = topic.rfind('/', end - 1) + 1;
        states[topic.substr(start, end - start)] = Text(payload, "state");
    }
    return states;
}

// A monitor of several boards that dies leaves every board shown as dead:
// each board's connection carries that board's own will.
TEST_F(PublishThroughBroker, EveryBoardOfAKilledSeveralBoardMonitorGoesOffline) {
    TestBroker broker;
    TestSubscriber watcher(broker.Url(), "tz4870/+/+/status");
    ChildProcess monitor(
        {TZ4870_CLI, "monitor", "--all", "--publish", broker.Url()},
        {"TZ4870_SIMULATE=part=TZ48010C-2;seed=1|part=TZ48016C-6;seed=2|part=TZ48018C-8;seed=3"});
    const auto all = [](const std::string& state) {
        return [state](const auto& messages) {
            const auto states = LatestStates(messages);
            return states.size() == 3 && std::all_of(states.begin(), states.end(), [&](const auto& board) {
                       return board.second == state;
                   });
        };
    };
    ASSERT_TRUE(watcher.WaitFor(all("collecting"))) << monitor.err;
    monitor.Signal(SIGKILL);
    monitor.Wait(kLimit);
    ASSERT_TRUE(watcher.WaitFor(all("offline")));
    TestSubscriber afterwards(broker.Url(), "tz4870/+/+/status");
    ASSERT_TRUE(afterwards.WaitFor(all("offline"))) << "retained";
}

// The broker going away mid-run costs the file nothing; what the station
// publishes after the broker is back arrives, and whatever was lost is
// counted, in the run's end message as much as in gap messages.
TEST_F(PublishThroughBroker, ABrokerStoppedAndRestartedMidRunCostsTheFileNothing) {
    TestBroker broker;
    ChildProcess log({TZ4870_CLI, "log", "-o", file.string(), "--points", "4000", "--period", "1",
                      "--mqtt-queue", "1", "--publish", broker.Url()},
                     {"TZ4870_SIMULATE=seed=5"});
    {
        TestSubscriber early(broker.Url(), "tz4870/#");
        ASSERT_TRUE(early.WaitFor([](const auto& messages) { return messages.size() > 10; }));
    }
    broker.Stop();
    std::this_thread::sleep_for(1500ms);
    broker.Start();
    TestSubscriber subscriber(broker.Url(), "tz4870/#");
    ASSERT_EQ(log.Wait(kLimit), 0) << log.err;
    ASSERT_TRUE(subscriber.WaitFor([](const auto& messages) { return RunEnded(messages); }));

    bool ended = false;
    const auto written = FileCodes(file, &ended);
    EXPECT_TRUE(ended);
    ASSERT_EQ(written.size(), 4000u);
    const auto published = Published(subscriber);
    ASSERT_FALSE(published.empty()) << "nothing delivered after the broker came back";
    for (const auto& [index, code] : published)
        ASSERT_EQ(code, written.at(static_cast<std::size_t>(index))) << index;
    EXPECT_EQ(published.rbegin()->first, 3999) << "the last batches arrive";
    long long gaps = 0;
    for (const std::string& payload : subscriber.Payloads("/codes"))
        if (payload.find("\"gap\":") != std::string::npos) gaps += Field(payload, "gap");
    const auto runs = subscriber.Payloads("/run");
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(Field(runs.back(), "lost"), gaps);
}

TEST_F(PublishThroughBroker, AWrongPasswordIsRefusedWithAClearMessageAndTheRightOneWorks) {
    TestBroker broker({"station", "right horse", false});
    const auto run = [&](const std::string& password) {
        auto log = std::make_unique<ChildProcess>(
            std::vector<std::string>{TZ4870_CLI, "log", "-f", "-o", file.string(), "--points", "20",
                                     "--period", "0", "--publish", broker.Url("station")},
            std::vector<std::string>{"TZ4870_SIMULATE=clock=virtual", "TZ4870_MQTT_PASSWORD=" + password});
        EXPECT_EQ(log->Wait(kLimit), 0) << "the run goes on without the broker: " << log->err;
        return log;
    };
    const auto wrong = run("wrong");
    EXPECT_NE(wrong->err.find("refused the login: not authorised (a wrong user name or password"),
              std::string::npos)
        << wrong->err;
    EXPECT_EQ(wrong->err.find("wrong\n"), std::string::npos) << "the password shown";
    bool ended = false;
    EXPECT_EQ(FileCodes(file, &ended).size(), 20u);
    EXPECT_TRUE(ended);

    const auto right = run("right horse");
    EXPECT_EQ(right->err, "");
}

// mqtts checks the broker's certificate: against the test's CA it publishes;
// against the system's it never connects, and says so, but the run is whole.
TEST_F(PublishThroughBroker, TlsWithATestCaAndNotWithoutIt) {
    TestBroker broker({"", "", true});
    TestSubscriber subscriber(broker.Url(), "tz4870/#", broker.CaFile().string());
    ChildProcess trusted({TZ4870_CLI, "log", "-o", file.string(), "--points", "200", "--period", "0",
                          "--publish", broker.Url(), "--mqtt-ca", broker.CaFile().string()},
                         {"TZ4870_SIMULATE=clock=virtual"});
    ASSERT_EQ(trusted.Wait(kLimit), 0) << trusted.err;
    EXPECT_EQ(trusted.err, "");
    ASSERT_TRUE(subscriber.WaitFor([](const auto& messages) { return RunEnded(messages); }));
    EXPECT_EQ(Published(subscriber).size(), 200u);

    ChildProcess untrusted({TZ4870_CLI, "log", "-f", "-o", file.string(), "--points", "200", "--period", "0",
                            "--mqtt-linger", "1", "--publish", broker.Url()},
                           {"TZ4870_SIMULATE=clock=virtual"});
    ASSERT_EQ(untrusted.Wait(kLimit), 0) << untrusted.err;
    EXPECT_NE(untrusted.err.find("publishing to " + broker.Url() + "/tz4870 was incomplete"),
              std::string::npos)
        << untrusted.err;
}

}  // namespace

}  // namespace tz4870
