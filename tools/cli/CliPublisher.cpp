/*
 * Ties a command's run to a session publisher: Start turns start-up failures into a prefixed
 * message and an exit status, and the finishing calls print what was lost under the same prefix. A
 * refused login still yields a publisher, so the run can go on.
 */
#include "tools/cli/CliPublisher.h"

#include <ostream>
#include <sstream>
#include <thread>

#include "tools/cli/CliDriver.h"

namespace tz4870 {

std::unique_ptr<CliPublisher> CliPublisher::Start(const PublishOptions& options, CaptureSession& session,
                                                  const std::string& command, std::ostream& err, int& status,
                                                  const std::string& board) {
    const std::string prefix = board + "tz4870-cli " + command + ": ";
    auto publisher = SessionPublisher::Start(
        options, session, [&](SessionPublisher::StartError kind, const std::string& message) {
            const bool address = kind == SessionPublisher::StartError::Address;
            err << prefix << (address ? "--publish: " : "") << message << '\n';
            // Start writes status here alone: a bad address gives the usage status, another start
            // error the file status.
            status = address ? kExitUsage : kExitFile;
        });
    if (!publisher) return nullptr;
    if (publisher->Refused()) err << prefix << publisher->RefusedText() << "; nothing is published\n";
    return std::unique_ptr<CliPublisher>(new CliPublisher(std::move(publisher), prefix));
}

void CliPublisher::Finish(std::ostream& err) {
    const SessionPublisher::Losses losses = publisher->Finish();
    if (!losses.message.empty()) err << prefix << losses.message << '\n';
}

CliPublisher::FinishAllAtExit::~FinishAllAtExit() {
    // One stream per publisher, so the threads never share one; the texts are read after every
    // join, and a null slot stays empty.
    std::vector<std::ostringstream> said(publishers.size());
    std::vector<std::thread> finishing;
    for (std::size_t i = 0; i < publishers.size(); ++i) {
        if (publishers[i]) finishing.emplace_back([this, &said, i] { publishers[i]->Finish(said[i]); });
    }
    for (auto& thread : finishing) thread.join();
    for (const auto& text : said) err << text.str();
}

}  // namespace tz4870
