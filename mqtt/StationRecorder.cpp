#include "mqtt/StationRecorder.h"

#include <stdexcept>

#include "datafiles/DataFileHeader.h"
#include "mqtt/JsonMessage.h"
#include "mqtt/TopicPart.h"

namespace tz4870 {

namespace {

bool PlainName(const std::string& text) {
    return !text.empty() && IsTopicPart(text) && text != "_";
}

}  // namespace

StationRecorder::StationRecorder(std::filesystem::path recordFolder, std::string topicPrefix,
                                 std::function<void(const std::string&)> sayLine)
    : folder(std::move(recordFolder)), prefix(std::move(topicPrefix)), say(std::move(sayLine)) {}

bool StationRecorder::Split(const std::string& topic, Station& station) const {
    if (topic.rfind(prefix + "/", 0) != 0) return false;
    const std::string rest = topic.substr(prefix.size() + 1);
    const std::size_t first = rest.find('/');
    if (first == std::string::npos) return false;
    const std::size_t second = rest.find('/', first + 1);
    if (second == std::string::npos || rest.find('/', second + 1) != std::string::npos) return false;
    station.host = rest.substr(0, first);
    station.serial = rest.substr(first + 1, second - first - 1);
    station.kind = rest.substr(second + 1);
    return PlainName(station.host) && PlainName(station.serial);
}

std::filesystem::path StationRecorder::PathOf(const Station& station, const std::string& run) const {
    return folder / station.host / station.serial / (run + ".adc");
}

void StationRecorder::Refuse(const std::string& why) {
    ++refused;
    // Said once in a while, not once a message: a flood must not flood stderr.
    if (refused == 1 || refused % 1000 == 0)
        say("refused " + std::to_string(refused) + " message(s): " + why);
}

void StationRecorder::OnMessage(const std::string& topic, const std::string& payload) {
    std::lock_guard guard(mutex);
    Station station;
    if (!Split(topic, station)) {
        if (topic.rfind(prefix + "/", 0) == 0) Refuse("a topic that names no station: " + TopicPart(topic));
        return;
    }
    try {
        if (station.kind == "run") {
            OnRun(station, payload);
        } else if (station.kind == "codes") {
            OnCodes(station, payload);
        } else if (station.kind == "status") {
            OnStatus(station, payload);
        }
    } catch (const std::exception& error) {
        say(error.what());
    }
}

void StationRecorder::OnRun(const Station& station, const std::string& payload) {
    const auto message = JsonMessage::Parse(payload);
    const auto run = message ? message->Text("run") : std::nullopt;
    const auto event = message ? message->Text("event") : std::nullopt;
    if (!run || !PlainName(*run) || !event) return Refuse("a run event that does not parse");
    const std::string key = station.host + "/" + station.serial + "/" + *run;
    if (*event == "start") {
        if (open.count(key)) return;
        const std::string part = message->Text("part").value_or("Unknown");
        const std::wstring widePart(part.begin(), part.end());
        const auto header = DataFileHeader::ForLog(
            TopicPart(part) == part ? widePart : L"Unknown",
            static_cast<std::int32_t>(message->Whole("bits").value_or(12)),
            message->Number("ref_volts").value_or(4.096), message->Number("span").value_or(1.0),
            static_cast<std::int32_t>(
                std::min<std::int64_t>(message->Whole("announced").value_or(0), INT32_MAX)));
        open[key] = std::make_unique<RunRecordFile>(PathOf(station, *run), header);
    } else if (*event == "end") {
        if (!open.count(key)) return;
        const std::string result = message->Text("result").value_or("complete");
        CloseRun(key, result != "cancelled", result);
    }
}

void StationRecorder::OnCodes(const Station& station, const std::string& payload) {
    const auto message = JsonMessage::Parse(payload);
    if (!message) return Refuse("a codes message that does not parse");
    const auto run = message->Text("run");
    const std::int64_t first = message->Whole("first").value_or(-1);
    const auto* codes = message->Wholes("codes");
    if (!run || !PlainName(*run) || first < 0 || !codes) return Refuse("a codes message that does not parse");
    const std::string key = station.host + "/" + station.serial + "/" + *run;
    auto it = open.find(key);
    if (it == open.end()) {
        // A run a previous recorder began: its temporary file is there.
        const auto path = PathOf(station, *run);
        std::error_code error;
        if (!std::filesystem::exists(RunRecordFile::TemporaryOf(path), error)) return;
        it = open.emplace(key, std::make_unique<RunRecordFile>(path, DataFileHeader{})).first;
    }
    if (const auto gap = message->Whole("gap")) {
        it->second->Gap(first, *gap);
        return;
    }
    for (const std::int64_t code : *codes)
        if (code < INT32_MIN || code > INT32_MAX) return Refuse("a code beyond 32 bits");
    it->second->Add(first, *codes);
}

void StationRecorder::OnStatus(const Station& station, const std::string& payload) {
    const auto message = JsonMessage::Parse(payload);
    if (!message) return Refuse("a status that does not parse");
    if (message->Text("state") != "offline") return;
    // The station's will: whatever it had open ends here, incomplete.
    const std::string prefixOfStation = station.host + "/" + station.serial + "/";
    for (auto it = open.begin(); it != open.end();) {
        const std::string key = (it++)->first;
        if (key.rfind(prefixOfStation, 0) == 0) CloseRun(key, false, "incomplete: the station went offline");
    }
}

void StationRecorder::CloseRun(const std::string& key, bool complete, const std::string& how) {
    auto record = std::move(open[key]);
    open.erase(key);
    const std::int64_t codes = record->Codes() - record->Missing();
    const std::int64_t missing = record->Missing();
    const auto path = record->Close(complete);
    ++filed;
    say(path.string() + ": " + std::to_string(codes) + " codes, " + how +
        (missing > 0 ? ", " + std::to_string(missing) + " missing (listed in .gaps)" : ""));
}

void StationRecorder::Stop() {
    std::lock_guard guard(mutex);
    open.clear();
}

std::int64_t StationRecorder::Refused() const {
    std::lock_guard guard(mutex);
    return refused;
}

std::int64_t StationRecorder::RunsFiled() const {
    std::lock_guard guard(mutex);
    return filed;
}

}  // namespace tz4870
