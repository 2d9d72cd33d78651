// libFuzzer target for what a recorder reads from a broker: the input is a
// topic, a NUL, and a payload, fed to the message parser and to a recorder
// whose folder must stay the only place anything is written.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "mqtt/JsonMessage.h"
#include "mqtt/StationRecorder.h"

using namespace tz4870;

namespace {

const std::filesystem::path& Folder() {
    static const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tz4870-recorder-fuzz-" + std::to_string(::getpid()));
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const std::string topic = split == std::string::npos ? "tz4870/h/s/codes" : input.substr(0, split);
    const std::string payload = split == std::string::npos ? input : input.substr(split + 1);
    JsonMessage::Parse(payload);
    const std::filesystem::path records = Folder() / "records";
    {
        StationRecorder recorder(records, "tz4870", [](const std::string&) {});
        recorder.OnMessage(topic, payload);
        recorder.OnMessage("tz4870/h/s/run", payload);
    }
    // Anything written must be under the records' folder.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(Folder(), error)) {
        if (entry.path() != records) {
            std::fprintf(stderr, "written outside the records: %s\n", entry.path().c_str());
            std::abort();
        }
    }
    std::filesystem::remove_all(records, error);
    return 0;
}
