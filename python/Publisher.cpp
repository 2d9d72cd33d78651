/*
 * Runs a SessionPublisher on behalf of a script: the constructor starts it and turns its failures
 * into Python exceptions, and Finish or else the destructor ends it. Calls that may wait are made
 * with the interpreter's lock released, and Python objects are touched only once it is held again.
 */
#include "python/Publisher.h"

#include "mqtt/SessionPublisher.h"
#include "python/Errors.h"

namespace py = pybind11;

namespace tz4870::python {

Publisher::Publisher(const PublishOptions& options, CaptureSession& session) {
    std::optional<std::pair<SessionPublisher::StartError, std::string>> failure;
    {
        py::gil_scoped_release release;
        publisher = SessionPublisher::Start(
            options, session, [&failure](SessionPublisher::StartError kind, const std::string& text) {
                // Runs without the interpreter's lock, so it only stores the failure; raising
                // waits until the lock is back.
                failure.emplace(kind, text);
            });
    }
    if (failure) {
        if (failure->first == SessionPublisher::StartError::Address)
            throw py::value_error("publish: " + failure->second);
        Raise(FailureKind::File, failure->second);
    }
    if (publisher->Refused()) {
        // Copied first, since the publisher is destroyed before the text is used.
        const std::string text = publisher->RefusedText();
        {
            py::gil_scoped_release release;
            publisher.reset();
        }
        Raise(FailureKind::File, text + "; nothing is published");
    }
}

Publisher::~Publisher() {
    // Nothing is left to do once Finish has stored its result.
    if (!publisher || losses) return;
    // Unwinding from the run's own error: the broker still gets the end of
    // the run and the station's sign-off, the error stays the one raised.
    py::gil_scoped_release release;
    publisher->Finish();
}

py::dict Publisher::Finish() {
    // A second call returns the same dict and warns no more.
    if (losses) return *losses;
    SessionPublisher::Losses lost;
    {
        py::gil_scoped_release release;
        lost = publisher->Finish();
    }
    py::dict result;
    result["url"] = publisher->Url().Shown();
    result["dropped_codes"] = lost.droppedCodes;
    result["unacknowledged"] = lost.unacknowledged;
    result["message"] = lost.message.empty() ? py::object(py::none()) : py::object(py::str(lost.message));
    // Stored before the warning, which a script's filters can turn into an exception; a later
    // Finish or the destructor then does not finish again.
    losses = result;
    if (!lost.message.empty() && PyErr_WarnEx(PyExc_RuntimeWarning, lost.message.c_str(), 1) != 0)
        throw py::error_already_set();
    return result;
}

std::string Publisher::Url() const {
    return publisher->Url().Shown();
}

PublishOptions PublishOptionsOf(const std::string& url, const std::optional<std::string>& caFile,
                                const std::optional<std::string>& passwordFile, int lingerSeconds) {
    // Both ends are allowed: 0 and 3600 pass, -1 and 3601 raise.
    if (lingerSeconds < 0 || lingerSeconds > 3600)
        throw py::value_error("mqtt_linger_s needs seconds from 0 to 3600, not " +
                              std::to_string(lingerSeconds));
    PublishOptions options;
    options.url = url;
    options.caFile = caFile.value_or("");
    options.passwordFile = passwordFile.value_or("");
    options.lingerSeconds = lingerSeconds;
    return options;
}

}  // namespace tz4870::python
