#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "mqtt/RunRecordFile.h"

namespace tz4870 {

// Files what stations publish: one data file per host, board and run,
// DIR/HOST/SERIAL/RUN.adc (RunRecordFile). A message is taken only when
// its topic is PREFIX/HOST/SERIAL/{run,codes,status} with HOST, SERIAL and
// the run id each a plain name (TopicPart), so no message can name a file
// outside DIR; a message that does not parse is counted and dropped.
//
// Thread rules: OnMessage from the connection's network thread; the rest
// from any thread.
class StationRecorder {
  public:
    // `say` gets one line per event worth a person's notice (a run filed,
    // a station that died mid-run, a message refused).
    StationRecorder(std::filesystem::path folder, std::string prefix,
                    std::function<void(const std::string&)> say);

    void OnMessage(const std::string& topic, const std::string& payload);
    // The recorder stops: runs still open keep their temporary files, for
    // the next recorder to go on with.
    void Stop();

    std::int64_t Refused() const;
    std::int64_t RunsFiled() const;

  private:
    struct Station {
        std::string host;
        std::string serial;
        std::string kind;
    };
    bool Split(const std::string& topic, Station& station) const;
    void OnRun(const Station& station, const std::string& payload);
    void OnCodes(const Station& station, const std::string& payload);
    void OnStatus(const Station& station, const std::string& payload);
    void Refuse(const std::string& why);
    void CloseRun(const std::string& key, bool complete, const std::string& how);
    std::filesystem::path PathOf(const Station& station, const std::string& run) const;

    const std::filesystem::path folder;
    const std::string prefix;
    std::function<void(const std::string&)> say;

    mutable std::mutex mutex;
    // By HOST/SERIAL/RUN.
    std::map<std::string, std::unique_ptr<RunRecordFile>> open;
    std::int64_t refused = 0;
    std::int64_t filed = 0;
};

}  // namespace tz4870
