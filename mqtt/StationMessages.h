#pragma once

#include <cstdint>
#include <string>

#include "acquisition/CodeBatch.h"

namespace tz4870 {

// The station's topics, PREFIX/HOST/SERIAL/..., each part made safe
// (TopicPart).
struct StationTopics {
    StationTopics(const std::string& prefix, const std::string& host, const std::string& serial);

    std::string status;
    std::string figures;
    std::string codes;
    std::string run;
};

// The JSON payloads a station publishes (documented with examples in the
// README's Publishing section).
namespace StationMessages {

// Retained on the status topic. `state` is idle, collecting, logging, error
// or offline; `run` may be empty.
std::string Status(const std::string& state, const std::string& part, std::int32_t bits,
                   const std::string& run, const std::string& message, std::int64_t unixNs);
std::string Codes(const CodeBatch& batch);
// `count` codes from `first` on that the station lost before publishing.
std::string Gap(const std::string& run, std::int64_t first, std::int64_t count);
std::string RunStart(const RunInfo& run, const std::string& host);
std::string RunEnd(const RunInfo& run, const tz4870::RunEnd& end, std::int64_t lost,
                   const std::string& message, std::int64_t unixNs);

struct Figures {
    std::int64_t count = 0;  // codes in the run so far
    double rateHz = 0;
    double dcCodes = 0;
    double rmsCodes = 0;
    std::int64_t window = 0;  // codes the DC and RMS were taken over
};
std::string FiguresOf(const RunInfo& run, const Figures& figures, std::int64_t unixNs);

}  // namespace StationMessages

}  // namespace tz4870
