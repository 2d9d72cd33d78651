/*
 * Turns one fuzz input into a verdict: an empty string, or a sentence naming the rule that was
 * broken. ParsedFault() checks the parser's promises on the decoded message. If the parser
 * accepted it, the message is also played to a recorder with a run already open, and the folder
 * tree left behind is examined.
 */
#include "tests/mqtt/fuzz/StationMessageFuzz.h"

#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <variant>

#include "mqtt/StationMessageParser.h"
#include "mqtt/StationRecorder.h"
#include "mqtt/TopicPart.h"

namespace tz4870 {

namespace {

namespace fs = std::filesystem;

// A recorder's run opened by a start and a batch, so that a fuzzed message
// also meets a board with a file open.
const char kStart[] =
    "{\"event\":\"start\",\"run\":\"r1\",\"kind\":\"log\",\"host\":\"h\",\"serial\":\"s\",\"part\":"
    "\"TZ48010C-2\","
    "\"bits\":12,\"span\":1,\"ref_volts\":4.096,\"announced\":10,\"time_utc\":\"\"}";
// Holds indexes 0 to 2 of the run. It is sent before and after the fuzzed message, so the second
// time it meets whatever state that message left.
const char kCodes[] = "{\"run\":\"r1\",\"first\":0,\"codes\":[1,2,3],\"times_ns\":[1,2,3]}";

// Sets `parsed` when the message is a station's.
std::string ParsedFault(const std::string& topic, const std::string& payload, bool& parsed) {
    using namespace StationMessageParser;
    StationTopic station;
    Message message;
    parsed = false;
    // Refusing a message with invalid_argument is a correct outcome, so it gives no fault. Any
    // other exception passes through and stops the caller.
    try {
        station = ParseTopic(topic);
        message = Parse(station.channel, payload);
    } catch (const std::invalid_argument&) {
        return {};
    }
    parsed = true;
    // Host and serial become folder names and the run a file name, so each must be a single path
    // part that can't lead elsewhere.
    if (!IsTopicPart(station.host) || !IsTopicPart(station.serial))
        return "a topic level that is no folder name";
    if (const auto* codes = std::get_if<Codes>(&message)) {
        if (!IsTopicPart(codes->run)) return "a run that is no file name";
        if (codes->codes.size() > kMaxCodes) return "more codes than the bound";
        // Times may be left out altogether, but if present there must be one for each code.
        if (!codes->timesNs.empty() && codes->timesNs.size() != codes->codes.size())
            return "times and codes differ";
        if (codes->first < 0 || codes->gap < 0) return "a negative index";
    }
    if (const auto* start = std::get_if<RunStart>(&message)) {
        if (!IsTopicPart(start->run)) return "a run that is no file name";
        if (start->bits < 1 || start->bits > 30) return "bits out of range";
    }
    if (const auto* end = std::get_if<RunEnd>(&message))
        if (!IsTopicPart(end->run)) return "a run that is no file name";
    return {};
}

}  // namespace

// The input is the topic up to the first newline and the payload after it. With no newline the
// whole input is the topic and the payload is empty.
std::string StationMessageFault(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const auto newline = bytes.find('\n');
    const std::string topic = bytes.substr(0, newline);
    const std::string payload = newline == std::string::npos ? "" : bytes.substr(newline + 1);
    bool parsed = false;
    if (std::string fault = ParsedFault(topic, payload, parsed); !fault.empty()) return fault;
    // A message the parser refuses reaches no file (the recorder tests show
    // that); only the others are worth the files a recorder writes.
    if (!parsed) return {};

    // Fixed for the process but emptied on every call, so no input sees another's files and
    // parallel fuzzers stay apart.
    static const fs::path root =
        fs::temp_directory_path() / ("tz4870-record-fuzz-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    const fs::path folder = root / "records";
    std::ostringstream out;
    std::ostringstream err;
    {
        StationRecorder recorder(folder, out, err);
        recorder.Take("tz4870/h/s/run", kStart);
        recorder.Take("tz4870/h/s/codes", kCodes);
        recorder.Take(topic, payload);
        recorder.Take("tz4870/h/s/codes", kCodes);
        // Stopped and destroyed before the folders are walked, so the recorder is no longer at
        // work on the tree.
        recorder.Stop();
    }
    std::string fault;
    for (const auto& entry : fs::directory_iterator(root))
        if (entry.path() != folder) fault = "a file outside the records: " + entry.path().string();
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // Counts path components below the folder: records/h/s/r1.adc is at level 3, the deepest
        // allowed. The walk doesn't follow links to folders, so a link is seen as an entry of its
        // own.
        const auto depth = std::distance(folder.begin(), folder.end());
        const auto level = std::distance(entry.path().begin(), entry.path().end()) - depth;
        if (level > 3) fault = "a file deeper than HOST/SERIAL/RUN: " + entry.path().string();
        if (entry.is_symlink()) fault = "a link in the records";
    }
    // `fault` already holds its text, so the tree can go before the verdict is returned.
    fs::remove_all(root);
    return fault;
}

}  // namespace tz4870
