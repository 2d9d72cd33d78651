#pragma once

#include <pybind11/pybind11.h>

#include <memory>
#include <optional>
#include <string>

#include "mqtt/PublishOptions.h"

namespace tz4870 {
class CaptureSession;
class SessionPublisher;
}  // namespace tz4870

namespace tz4870::python {

// A device's session published to a broker, as tz4870-cli's --publish
// publishes a command's: the options as the script named them, a refused
// login raised before anything runs. Finishing reports what was lost as a
// dict and a RuntimeWarning, never as an error: the runs stand as they are.
class Publisher {
  public:
    // Raises ValueError for a bad address, FileError for an unreadable
    // password or CA file and for a refused login (the interpreter's lock
    // held).
    Publisher(const PublishOptions& options, CaptureSession& session);
    ~Publisher();

    Publisher(const Publisher&) = delete;
    Publisher& operator=(const Publisher&) = delete;

    // {"url", "dropped_codes", "unacknowledged", "message"} (message None
    // when all reached the broker); the same dict again when called twice.
    pybind11::dict Finish();
    std::string Url() const;

  private:
    std::unique_ptr<SessionPublisher> publisher;
    std::optional<pybind11::dict> losses;
};

// PublishOptions from a script's arguments: the CA and password files None
// for the defaults; the linger as --mqtt-linger takes it (ValueError beyond).
PublishOptions PublishOptionsOf(const std::string& url, const std::optional<std::string>& caFile,
                                const std::optional<std::string>& passwordFile, int lingerSeconds);

}  // namespace tz4870::python
