#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "mqtt/SessionPublisher.h"
#include "tools/cli/PublishOptions.h"

namespace tz4870 {

class CaptureSession;

// A command's publisher: the session published for the command's life.
// Publishing never changes the command's exit status; what could not be
// published is said on stderr at the end.
class CliPublisher {
  public:
    // Null, after telling `err` why, when the options cannot be used (a bad
    // address, an unreadable password file): `status` is then the exit
    // status. A refused login is said before the run starts. `board`, when
    // several boards are published, begins each of its lines on `err`.
    static std::unique_ptr<CliPublisher> Start(const PublishOptions& options, CaptureSession& session,
                                               const std::string& command, std::ostream& err, int& status,
                                               const std::string& board = {});

    // The login was refused: nothing will be published.
    bool Refused() const { return publisher->Refused(); }
    // After the run: lets the broker take what is queued for up to the
    // linger time, signs the station off (retained "offline") and says on
    // `err` what was lost.
    void Finish(std::ostream& err);

    // Finish at the end of a command's scope, on every way out of it.
    class FinishAtExit {
      public:
        FinishAtExit(std::unique_ptr<CliPublisher>& publisher, std::ostream& err)
            : publisher(publisher), err(err) {}
        ~FinishAtExit() {
            if (publisher) publisher->Finish(err);
        }
        FinishAtExit(const FinishAtExit&) = delete;
        FinishAtExit& operator=(const FinishAtExit&) = delete;

      private:
        std::unique_ptr<CliPublisher>& publisher;
        std::ostream& err;
    };

    // The same for one publisher per board (null where a board has none),
    // all finished at once, so that they share one linger time; what each
    // lost is said in the boards' order.
    class FinishAllAtExit {
      public:
        FinishAllAtExit(std::vector<std::unique_ptr<CliPublisher>>& publishers, std::ostream& err)
            : publishers(publishers), err(err) {}
        ~FinishAllAtExit();
        FinishAllAtExit(const FinishAllAtExit&) = delete;
        FinishAllAtExit& operator=(const FinishAllAtExit&) = delete;

      private:
        std::vector<std::unique_ptr<CliPublisher>>& publishers;
        std::ostream& err;
    };

  private:
    CliPublisher(std::unique_ptr<SessionPublisher> publisher, std::string prefix)
        : publisher(std::move(publisher)), prefix(std::move(prefix)) {}

    std::unique_ptr<SessionPublisher> publisher;
    std::string prefix;
};

}  // namespace tz4870
