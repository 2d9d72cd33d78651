#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>

#include "mqtt/RecordedRun.h"
#include "mqtt/StationMessageParser.h"

namespace tz4870 {

// Files what stations publish: every run of every board into
// FOLDER/HOST/SERIAL/RUN.h5 or RUN.adc (RecordedRun), the codes in order, gaps said,
// each file ended when its run's end arrives, or marked incomplete when its
// station goes offline (its last will) or a later run of the board begins.
// Nothing from the broker can name a file outside FOLDER or stop the
// recorder: a message that is not a station's is ignored, said (at most
// kSaidIgnored times) and counted; a file that cannot be written is said
// and given up, the other runs go on.
//
// Thread rules: one thread at a time (the connection's network thread, then
// the command's once the connection is closed).
class StationRecorder {
  public:
    static constexpr int kSaidIgnored = 20;
    // Boards a recorder keeps track of at once; more are ignored.
    static constexpr std::size_t kMaxBoards = 4096;

    // `out` gets a line when a file begins, resumes or ends; `err` what
    // went wrong. Throws DataFileError when FOLDER cannot be made.
    // With `hdf` each run is an HDF5 record RUN.h5 in place of RUN.adc.
    StationRecorder(std::filesystem::path folder, std::ostream& out, std::ostream& err, bool hdf = false);

    void Take(const std::string& topic, const std::string& payload);
    // The recorder stops: every run still open is marked incomplete, to be
    // resumed by the next recorder on this folder.
    void Stop();

    std::int64_t Ignored() const { return ignored; }
    bool WriteFailed() const { return writeFailed; }

  private:
    struct Board {
        std::string part;
        std::int32_t bits = 12;
        std::unique_ptr<RecordedRun> run;
        // A run whose file could not be written: its messages are dropped.
        std::string givenUp;
    };

    void Ignore(const std::string& topic, const std::string& why);
    void OnStatus(Board& board, const StationMessageParser::Status& status);
    void OnStart(Board& board, const std::filesystem::path& folder,
                 const StationMessageParser::RunStart& start);
    void OnCodes(Board& board, const std::filesystem::path& folder, const StationMessageParser::Codes& codes);
    void OnEnd(Board& board, const StationMessageParser::RunEnd& end);
    // The board's run named `run`, opened (resumed or created) if it is not
    // the one open; null when its file cannot be made.
    RecordedRun* RunOf(Board& board, const std::filesystem::path& folder, const std::string& run,
                       const RecordedRun::Header& header);
    void Close(Board& board, const std::string& why);
    void Said(const RecordedRun& run);
    void Failed(Board& board, const std::string& why);

    std::filesystem::path folder;
    bool hdf = false;
    std::ostream& out;
    std::ostream& err;
    std::map<std::string, Board> boards;
    std::int64_t ignored = 0;
    bool writeFailed = false;
};

}  // namespace tz4870
