/*
 * Turns a station's MQTT topic and payload into one typed message, or throws std::invalid_argument
 * with a reason. The caller runs ParseTopic first and hands the channel it finds to Parse, which
 * bounds the payload, reads it as one flat JSON object and picks fields by channel and event. The
 * small readers in the unnamed namespace do the checking, each naming the offending key, so the
 * parse functions just list fields with their limits. No state is kept between calls.
 */
#include "mqtt/StationMessageParser.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "mqtt/FlatJson.h"
#include "mqtt/TopicPart.h"

namespace tz4870 {

namespace StationMessageParser {

namespace {

// Far beyond any run (a year at 1 GS/s is 3e16), small enough to add safely.
constexpr std::int64_t kMaxIndex = std::int64_t{1} << 56;
// What a data file's header can say (its full scale is a 32-bit count).
constexpr std::int64_t kMaxBits = 30;

// Being noreturn, it lets callers use a value straight after the check, as ParseCodes does with
// its list pointer.
[[noreturn]] void Fail(const std::string& what) {
    throw std::invalid_argument(what);
}

// The pointer leads into `object`, so it must not outlive it.
const FlatJsonValue* Find(const FlatJsonObject& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &it->second;
}

// A missing key and a JSON null both give "" unless `required`. A present but empty string passes
// even then, so "state":"" is accepted.
std::string Text(const FlatJsonObject& object, const char* key, bool required = false) {
    const FlatJsonValue* value = Find(object, key);
    if (!value || value->kind == FlatJsonValue::Kind::Null) {
        if (required) Fail(std::string("no \"") + key + "\"");
        return "";
    }
    if (value->kind != FlatJsonValue::Kind::String) Fail(std::string("\"") + key + "\" is not a string");
    return value->text;
}

// Both bounds are allowed values. Unlike in Text and Real, null does not count as missing here: it
// fails as not a whole number. The fallback is returned without a range check.
std::int64_t Whole(const FlatJsonObject& object, const char* key, std::int64_t low, std::int64_t high,
                   bool required, std::int64_t fallback = 0) {
    const FlatJsonValue* value = Find(object, key);
    if (!value) {
        if (required) Fail(std::string("no \"") + key + "\"");
        return fallback;
    }
    if (value->kind != FlatJsonValue::Kind::Number || !value->whole)
        Fail(std::string("\"") + key + "\" is not a whole number");
    if (*value->whole < low || *value->whole > high)
        Fail(std::string("\"") + key + "\" is out of range (" + std::to_string(low) + " to " +
             std::to_string(high) + ")");
    return *value->whole;
}

// The range excludes `low` and includes `high`: with 0 and 1e6, a span of 0 fails and 1e6 passes.
double Real(const FlatJsonObject& object, const char* key, double low, double high, double fallback) {
    const FlatJsonValue* value = Find(object, key);
    if (!value || value->kind == FlatJsonValue::Kind::Null) return fallback;
    if (value->kind != FlatJsonValue::Kind::Number) Fail(std::string("\"") + key + "\" is not a number");
    // Negating the whole condition also turns away NaN, for which both comparisons are false;
    // testing for `<= low || > high` would let it through.
    if (!(value->number > low && value->number <= high)) Fail(std::string("\"") + key + "\" is out of range");
    return value->number;
}

// A run's name becomes a file name.
std::string RunName(const FlatJsonObject& object) {
    std::string run = Text(object, "run", true);
    if (!IsTopicPart(run)) Fail("\"run\" is not a usable file name");
    return run;
}

// A run's name where there may be none (a station between runs).
std::string MaybeRunName(const FlatJsonObject& object) {
    std::string run = Text(object, "run");
    if (!run.empty() && !IsTopicPart(run)) Fail("\"run\" is not a usable file name");
    return run;
}

// Reads both forms of a codes message, a batch and a gap; a `gap` of 0 or none at all means a
// batch.
Codes ParseCodes(const FlatJsonObject& object) {
    Codes codes;
    codes.run = RunName(object);
    codes.first = Whole(object, "first", 0, kMaxIndex, true);
    codes.gap = Whole(object, "gap", 0, kMaxIndex, false);
    const FlatJsonValue* list = Find(object, "codes");
    // The array is needed even in a gap message, which carries it empty.
    if (!list || list->kind != FlatJsonValue::Kind::Integers)
        Fail("\"codes\" is not an array of whole numbers");
    codes.codes.reserve(list->integers.size());
    for (const std::int64_t code : list->integers) {
        // The check has to come before the cast: 2147483648 fits the 64-bit list but would turn
        // into another number in 32 bits.
        if (code < std::numeric_limits<std::int32_t>::min() ||
            code > std::numeric_limits<std::int32_t>::max())
            Fail("a code beyond 32 bits");
        codes.codes.push_back(static_cast<std::int32_t>(code));
    }
    if (const FlatJsonValue* times = Find(object, "times_ns")) {
        if (times->kind != FlatJsonValue::Kind::Integers)
            Fail("\"times_ns\" is not an array of whole numbers");
        codes.timesNs = times->integers;
    }
    // Times may be left out whatever the number of codes. Three codes go with no times or three,
    // but not with two.
    if (!codes.timesNs.empty() && codes.timesNs.size() != codes.codes.size())
        Fail("\"times_ns\" and \"codes\" differ in length");
    // StationRecorder::OnCodes looks at the gap first and would drop the codes without a word, so
    // a message may not carry both.
    if (codes.gap > 0 && !codes.codes.empty()) Fail("a gap with codes");
    return codes;
}

}  // namespace

// Splits from the right, so the prefix may have several levels itself: "a/b/h1/s1/codes" gives
// host "h1", serial "s1" and the codes channel.
StationTopic ParseTopic(const std::string& topic) {
    if (topic.size() > 1024) Fail("a topic over 1024 characters");
    const auto last = topic.rfind('/');
    if (last == std::string::npos) Fail("not PREFIX/HOST/SERIAL/CHANNEL");
    // With the last slash at 0, `last - 1` would wrap round to npos and the search would find the
    // same slash again. The test for `middle == 0` below guards the next search alike.
    const auto middle = last == 0 ? std::string::npos : topic.rfind('/', last - 1);
    if (middle == std::string::npos || middle == 0) Fail("not PREFIX/HOST/SERIAL/CHANNEL");
    const auto first = topic.rfind('/', middle - 1);
    // A slash at 0 is accepted here, so "/h1/s1/run" parses as a topic with an empty prefix.
    if (first == std::string::npos) Fail("not PREFIX/HOST/SERIAL/CHANNEL");
    StationTopic parsed;
    parsed.host = topic.substr(first + 1, middle - first - 1);
    parsed.serial = topic.substr(middle + 1, last - middle - 1);
    const std::string channel = topic.substr(last + 1);
    // Host and serial become folder names in StationRecorder::Take, so they are checked before
    // anything is done with them.
    if (!IsTopicPart(parsed.host)) Fail("the host level is not a usable folder name");
    if (!IsTopicPart(parsed.serial)) Fail("the serial level is not a usable folder name");
    if (channel == "status")
        parsed.channel = Channel::Status;
    else if (channel == "figures")
        parsed.channel = Channel::Figures;
    else if (channel == "codes")
        parsed.channel = Channel::Codes;
    else if (channel == "run")
        parsed.channel = Channel::Run;
    else
        Fail("not a station's status, figures, codes or run topic");
    return parsed;
}

// The size is checked before the JSON is read, so an oversized payload costs no parsing.
Message Parse(Channel channel, const std::string& payload) {
    if (payload.size() > kMaxPayload) Fail("a payload over 1 MB");
    // Returns before the parsing: the contents of a figures payload are not looked at and cannot
    // make it fail.
    if (channel == Channel::Figures) return Figures{};
    const FlatJsonObject object = ParseFlatJson(payload, kMaxCodes * 2);
    switch (channel) {
        case Channel::Status: {
            Status status;
            status.state = Text(object, "state", true);
            status.part = Text(object, "part");
            // A status may leave out the bits or say 0, which StationRecorder::OnStatus takes as
            // no news. The upper limit of 30 keeps the cast from changing the value.
            status.bits = static_cast<std::int32_t>(Whole(object, "bits", 0, kMaxBits, false));
            status.run = MaybeRunName(object);
            status.message = Text(object, "message");
            return status;
        }
        case Channel::Codes:
            return ParseCodes(object);
        case Channel::Run: {
            const std::string event = Text(object, "event", true);
            if (event == "start") {
                RunStart start;
                start.run = RunName(object);
                start.kind = Text(object, "kind");
                start.part = Text(object, "part");
                // A run has to state its bits, from 1 to 30; the 0 that a status may carry fails
                // here.
                start.bits = static_cast<std::int32_t>(Whole(object, "bits", 1, kMaxBits, true));
                // Missing or null gives a span of 1, and likewise 4.096 for the reference below,
                // the same defaults as in the RunStart struct.
                start.span = Real(object, "span", 0, 1e6, 1);
                start.refVolts = Real(object, "ref_volts", 0, 1e6, 4.096);
                start.announced = Whole(object, "announced", 0, kMaxIndex, false);
                start.timeUtc = Text(object, "time_utc");
                return start;
            }
            if (event == "end") {
                RunEnd end;
                end.run = RunName(object);
                end.result = Text(object, "result", true);
                // In an end event "codes" is a count, not the array that the codes topic carries
                // under the same key.
                end.codes = Whole(object, "codes", 0, kMaxIndex, true);
                end.announced = Whole(object, "announced", 0, kMaxIndex, false);
                end.lost = Whole(object, "lost", 0, kMaxIndex, false);
                end.message = Text(object, "message");
                return end;
            }
            Fail("\"event\" is neither start nor end");
        }
        case Channel::Figures:
            break;
    }
    return Figures{};
}

}  // namespace StationMessageParser

}  // namespace tz4870
