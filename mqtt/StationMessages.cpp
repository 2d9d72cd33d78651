/*
 * Builds a station's topic names and the JSON text of what it publishes on them. The functions are
 * pure string builders without shared state: the caller passes in times, counts and run details
 * and does the publishing. StationMessageParser reads the status, codes and run payloads back, so
 * their keys and value types must stay in step with it. Text of outside origin goes through
 * JsonString, while fixed words and whole numbers are put in directly.
 */
#include "mqtt/StationMessages.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "mqtt/JsonText.h"
#include "mqtt/TopicPart.h"

namespace tz4870 {

// Host and serial go through TopicPart so that neither can add a level of its own. The prefix is
// used as given and may contain slashes, which ParseTopic allows for by counting levels from the
// right.
StationTopics::StationTopics(const std::string& prefix, const std::string& host, const std::string& serial) {
    const std::string base = prefix + "/" + TopicPart(host) + "/" + TopicPart(serial) + "/";
    status = base + "status";
    figures = base + "figures";
    codes = base + "codes";
    run = base + "run";
}

namespace StationMessages {

namespace {

// The return after the switch answers for a value outside the enumerators, so the payload still
// gets a word.
const char* KindName(RunInfo::Kind kind) {
    switch (kind) {
        case RunInfo::Kind::Collection:
            return "collection";
        case RunInfo::Kind::Log:
            return "log";
        case RunInfo::Kind::Capture:
            return "capture";
    }
    return "collection";
}

const char* EndName(RunEnd::Kind kind) {
    switch (kind) {
        case RunEnd::Kind::Complete:
            return "complete";
        case RunEnd::Kind::Cancelled:
            return "cancelled";
        case RunEnd::Kind::Failed:
            return "failed";
    }
    return "complete";
}

// The full range divided by the number of codes: a span of 1 at 4.096 V and 12 bits gives 4.096 /
// 4096 = 0.001 V per code.
double VoltsPerCode(const RunInfo& run) {
    return run.spanFactor * run.refVoltage / std::ldexp(1.0, run.bits);
}

}  // namespace

std::string Status(const std::string& state, const std::string& part, std::int32_t bits,
                   const std::string& run, const std::string& message, std::int64_t unixNs) {
    return "{\"state\":" + JsonString(state) + ",\"part\":" + JsonString(part) +
           ",\"bits\":" + std::to_string(bits) + ",\"run\":" + JsonString(run) +
           ",\"time_utc\":" + JsonString(UtcTime(unixNs)) + ",\"message\":" + JsonString(message) + "}";
}

// A batch without a run gets an empty run name, and one without stamps an empty "times_ns" array,
// which the parser takes as no times.
std::string Codes(const CodeBatch& batch) {
    std::string text = "{\"run\":" + JsonString(batch.run ? batch.run->id : "") +
                       ",\"first\":" + std::to_string(batch.first) + ",\"codes\":[";
    // Written in place with to_chars: at full rate the codes and times of a
    // run are millions of numbers, and a string each would double the cost.
    const std::size_t head = text.size();
    // Room for the longest case. A 32-bit code takes up to 11 characters and a 64-bit time up to
    // 20, each plus a comma, which gives 12 and 21. The text between and after the arrays takes 14
    // + 2 = 16 of the last 20. The loops rely on this bound, since they use the end pointer of
    // to_chars without looking at its error code.
    text.resize(head + batch.codes.size() * 12 + batch.stampsNs.size() * 21 + 20);
    char* at = text.data() + head;
    char* const end = text.data() + text.size();
    for (std::size_t i = 0; i < batch.codes.size(); ++i) {
        if (i) *at++ = ',';
        at = std::to_chars(at, end, batch.codes[i]).ptr;
    }
    static constexpr char kTimes[] = "],\"times_ns\":[";
    // The - 1 leaves out the literal's closing NUL, which must not end up in the JSON.
    at = std::copy(kTimes, kTimes + sizeof kTimes - 1, at);
    for (std::size_t i = 0; i < batch.stampsNs.size(); ++i) {
        if (i) *at++ = ',';
        at = std::to_chars(at, end, batch.stampsNs[i]).ptr;
    }
    *at++ = ']';
    *at++ = '}';
    // Cuts off the part of the estimate that was not used.
    text.resize(static_cast<std::size_t>(at - text.data()));
    return text;
}

// Stands for the codes from `first` to `first + count - 1`. The empty arrays keep the shape of a
// batch, and the parser insists on "codes" being there.
std::string Gap(const std::string& run, std::int64_t first, std::int64_t count) {
    return "{\"run\":" + JsonString(run) + ",\"first\":" + std::to_string(first) +
           ",\"gap\":" + std::to_string(count) + ",\"codes\":[],\"times_ns\":[]}";
}

std::string RunStart(const RunInfo& run, const std::string& host) {
    return "{\"event\":\"start\",\"run\":" + JsonString(run.id) + ",\"kind\":\"" + KindName(run.kind) +
           "\",\"host\":" + JsonString(host) + ",\"serial\":" + JsonString(run.serial) +
           ",\"part\":" + JsonString(run.part) + ",\"bits\":" + std::to_string(run.bits) +
           ",\"span\":" + JsonNumber(run.spanFactor) + ",\"ref_volts\":" + JsonNumber(run.refVoltage) +
           ",\"announced\":" + std::to_string(run.announced) +
           ",\"time_utc\":" + JsonString(UtcTime(run.startUtcNs)) + "}";
}

// The parameter type is qualified because this function's own name hides the struct inside the
// namespace. `lost` comes from the caller, as neither the run nor its end holds it.
std::string RunEnd(const RunInfo& run, const tz4870::RunEnd& end, std::int64_t lost,
                   const std::string& message, std::int64_t unixNs) {
    return "{\"event\":\"end\",\"run\":" + JsonString(run.id) + ",\"result\":\"" + EndName(end.kind) +
           "\",\"codes\":" + std::to_string(end.codes) + ",\"announced\":" + std::to_string(run.announced) +
           ",\"lost\":" + std::to_string(lost) + ",\"message\":" + JsonString(message) +
           ",\"time_utc\":" + JsonString(UtcTime(unixNs)) + "}";
}

// DC and RMS are given in codes and in volts by one factor: at 0.001 V per code, a DC of 2048
// codes is also sent as 2.048 V.
std::string FiguresOf(const RunInfo& run, const Figures& figures, std::int64_t unixNs) {
    const double volts = VoltsPerCode(run);
    return "{\"run\":" + JsonString(run.id) + ",\"time_utc\":" + JsonString(UtcTime(unixNs)) +
           ",\"count\":" + std::to_string(figures.count) + ",\"rate_hz\":" + JsonNumber(figures.rateHz) +
           ",\"dc_codes\":" + JsonNumber(figures.dcCodes) + ",\"rms_codes\":" + JsonNumber(figures.rmsCodes) +
           ",\"dc_volts\":" + JsonNumber(figures.dcCodes * volts) +
           ",\"rms_volts\":" + JsonNumber(figures.rmsCodes * volts) +
           ",\"window\":" + std::to_string(figures.window) + "}";
}

}  // namespace StationMessages

}  // namespace tz4870
