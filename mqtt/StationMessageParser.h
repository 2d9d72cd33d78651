#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tz4870 {

// What a recorder reads from a station's topics (the payloads of
// StationMessages), checked as input from anyone on the broker must be:
// every name that becomes a file or folder name is one TopicPart leaves as
// it is (no '/', "..", NUL or control character, at most 64 characters),
// payloads and arrays are bounded, and numbers are in range.
namespace StationMessageParser {

constexpr std::size_t kMaxPayload = 1 << 20;
// A batch holds at most 1024 codes; a station may batch more one day.
constexpr std::size_t kMaxCodes = 65536;

enum class Channel { Status, Figures, Codes, Run };

// PREFIX/HOST/SERIAL/CHANNEL: the last three levels.
struct StationTopic {
    std::string host;
    std::string serial;
    Channel channel = Channel::Status;
};

struct Status {
    std::string state;  // idle, collecting, logging, error, offline, or another word
    std::string part;
    std::int32_t bits = 0;
    std::string run;  // may be empty
    std::string message;
};

// A batch of codes, or a gap of `gap` codes from `first` on (no codes).
struct Codes {
    std::string run;
    std::int64_t first = 0;
    std::int64_t gap = 0;
    std::vector<std::int32_t> codes;
    std::vector<std::int64_t> timesNs;  // empty, or one per code
};

struct RunStart {
    std::string run;
    std::string kind;
    std::string part;
    std::int32_t bits = 12;
    double span = 1;
    double refVolts = 4.096;
    std::int64_t announced = 0;
    std::string timeUtc;
};

struct RunEnd {
    std::string run;
    std::string result;  // complete, cancelled, failed
    std::int64_t codes = 0;
    std::int64_t announced = 0;
    std::int64_t lost = 0;
    std::string message;
};

// Figures are for dashboards; a recorder only knows they came.
struct Figures {};

using Message = std::variant<Status, Codes, RunStart, RunEnd, Figures>;

// Throws std::invalid_argument saying what is wrong with the topic.
StationTopic ParseTopic(const std::string& topic);
// Throws std::invalid_argument saying what is wrong with the payload.
Message Parse(Channel channel, const std::string& payload);

}  // namespace StationMessageParser

}  // namespace tz4870
