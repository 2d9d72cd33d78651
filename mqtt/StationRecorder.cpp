/*
 * Records the runs of many stations into files, one folder per host and serial. Take parses a
 * message, finds or adds the board it belongs to and passes it on by type; each board has at most
 * one open RecordedRun, which RunOf opens, resumes or replaces. A bad message is ignored and
 * counted, while a file error gives up that run and sets writeFailed. Stop marks the runs still
 * unfinished as incomplete, which lets a later recording into the same folder resume them.
 */
#include "mqtt/StationRecorder.h"

#include <sys/stat.h>

#include <cerrno>
#include <ostream>
#include <stdexcept>
#include <variant>

#include "datafiles/DataFileError.h"

namespace tz4870 {

namespace {

// A topic from the broker as it may be shown: no control characters, not
// endless.
std::string Printable(const std::string& text) {
    std::string shown;
    // Works on the first 200 bytes at most, so a huge topic cannot flood the terminal.
    for (const char c : text.substr(0, 200)) {
        // Plain char may be signed, and then the bytes of UTF-8 letters would be negative, fall
        // below 0x20 and turn into '?'.
        const auto byte = static_cast<unsigned char>(c);
        shown += byte < 0x20 || byte == 0x7F ? '?' : c;
    }
    return text.size() > 200 ? shown + "..." : shown;
}

// One level below `parent`, made if missing; never a link's target.
std::filesystem::path Level(const std::filesystem::path& parent, const std::string& name) {
    const std::filesystem::path path = parent / name;
    // An existing entry is no error at this point; what it is gets checked below.
    if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST)
        throw DataFileError::FromErrno("create", path, errno);
    struct stat status {};
    // lstat does not follow links, so a symbolic link is refused with ENOTDIR even when it leads
    // to a folder.
    if (::lstat(path.c_str(), &status) != 0) throw DataFileError::FromErrno("create", path, errno);
    if (!S_ISDIR(status.st_mode)) throw DataFileError::FromErrno("create", path, ENOTDIR);
    return path;
}

std::string CodeCount(std::int64_t count) {
    return std::to_string(count) + (count == 1 ? " code" : " codes");
}

// Gives the tail of a result line, such as "; 12 codes missing in 1 gap", or nothing for a run
// without gaps.
std::string Missing(const RecordedRun& run) {
    if (run.Missing() == 0) return "";
    return "; " + CodeCount(run.Missing()) + " missing in " + std::to_string(run.Gaps()) +
           (run.Gaps() == 1 ? " gap" : " gaps");
}

}  // namespace

StationRecorder::StationRecorder(std::filesystem::path recordFolder, std::ostream& out, std::ostream& err,
                                 bool hdfRecords)
    : folder(std::move(recordFolder)), hdf(hdfRecords), out(out), err(err) {
    // Done at construction so that an unusable folder shows before the first message arrives
    // rather than as a failure of each run.
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder))
        throw DataFileError("Cannot create \"" + folder.string() +
                                "\": " + (error ? error.message() : std::string("not a folder")),
                            folder);
}

void StationRecorder::Ignore(const std::string& topic, const std::string& why) {
    // Counts before comparing, so exactly kSaidIgnored messages are shown and the last of them is
    // followed by the notice.
    if (++ignored <= kSaidIgnored) {
        err << "tz4870-cli record: ignored a message on " << Printable(topic) << ": " << Printable(why)
            << '\n';
        if (ignored == kSaidIgnored) err << "tz4870-cli record: further ignored messages are only counted\n";
    }
}

void StationRecorder::Take(const std::string& topic, const std::string& payload) {
    using namespace StationMessageParser;
    StationTopic station;
    Message message;
    // Topic and payload must both parse before any board or folder is touched, so a bad message
    // leaves no trace but its count.
    try {
        station = ParseTopic(topic);
        message = Parse(station.channel, payload);
    } catch (const std::invalid_argument& error) {
        Ignore(topic, error.what());
        return;
    }
    // Leaving here keeps figures from taking up a place among the boards.
    if (std::holds_alternative<Figures>(message)) return;
    const std::string key = station.host + "/" + station.serial;
    auto found = boards.find(key);
    if (found == boards.end()) {
        // Host and serial come from whoever publishes, so the cap bounds the map. Boards already
        // in it go on as before when it is full.
        if (boards.size() >= kMaxBoards) {
            Ignore(topic, "more than " + std::to_string(kMaxBoards) + " boards");
            return;
        }
        found = boards.emplace(key, Board{}).first;
    }
    Board& board = found->second;
    // A file error ends the board's run, while another exception costs just the one message. The
    // handler for DataFileError has to stand first for the two to be told apart.
    try {
        // Handled before the folders are made, so a station that merely reports its status leaves
        // none behind.
        if (const auto* status = std::get_if<Status>(&message)) {
            OnStatus(board, *status);
            return;
        }
        const std::filesystem::path runFolder = Level(Level(folder, station.host), station.serial);
        if (const auto* start = std::get_if<RunStart>(&message))
            OnStart(board, runFolder, *start);
        else if (const auto* codes = std::get_if<Codes>(&message))
            OnCodes(board, runFolder, *codes);
        else if (const auto* end = std::get_if<RunEnd>(&message))
            OnEnd(board, *end);
    } catch (const DataFileError& error) {
        Failed(board, error.what());
    } catch (const std::exception& error) {
        // Whatever else a message could still set off ends with the message.
        Ignore(topic, error.what());
    }
}

// Keeps the run's name before dropping it: RunOf then refuses that run, where the next batch would
// otherwise open it again.
void StationRecorder::Failed(Board& board, const std::string& why) {
    writeFailed = true;
    err << "tz4870-cli record: " << why << "; the run is no longer recorded\n";
    if (board.run) board.givenUp = board.run->Name();
    board.run.reset();
}

// An empty part or 0 bits leaves the earlier value alone. Both are kept for OnCodes, which needs
// them if it meets a run whose start was not seen.
void StationRecorder::OnStatus(Board& board, const StationMessageParser::Status& status) {
    if (!status.part.empty()) board.part = status.part;
    if (status.bits > 0) board.bits = status.bits;
    // Offline arrives on a clean exit and as the will of a station that died; either way no end is
    // awaited for the run.
    if (status.state == "offline" && board.run) Close(board, "the station went offline");
}

// If the run is already open, RunOf returns it as it is and this header goes unused.
void StationRecorder::OnStart(Board& board, const std::filesystem::path& runFolder,
                              const StationMessageParser::RunStart& start) {
    board.part = start.part;
    board.bits = start.bits;
    RecordedRun::Header header;
    header.part = start.part;
    header.bits = start.bits;
    header.span = start.span;
    header.refVolts = start.refVolts;
    header.announced = start.announced;
    header.startUtc = start.timeUtc;
    RunOf(board, runFolder, start.run, header);
}

// The header matters when this message is what opens the run, for example after the recorder came
// in midway. It then holds what the board last reported, and `fromStart` tells that no start
// message stood behind it.
void StationRecorder::OnCodes(Board& board, const std::filesystem::path& runFolder,
                              const StationMessageParser::Codes& codes) {
    RecordedRun::Header header;
    header.part = board.part;
    header.bits = board.bits;
    header.fromStart = false;
    RecordedRun* run = RunOf(board, runFolder, codes.run, header);
    // Null means the run was given up after a file error. A finished run takes no more codes, so
    // batches delivered again are left out.
    if (!run || run->Finished()) return;
    // Read before adding, so that the line below names the index at which the run was waiting.
    const std::int64_t from = run->Expected();
    const std::int64_t missing = codes.gap > 0 ? run->AddGap(codes.first, codes.gap)
                                               : run->Add(codes.first, codes.codes, codes.timesNs);
    if (missing > 0)
        err << run->Shown() << ": " << CodeCount(missing) << " missing from " << from << " on"
            << (codes.gap > 0 ? " (lost by the station)" : "") << '\n';
}

void StationRecorder::OnEnd(Board& board, const StationMessageParser::RunEnd& end) {
    // An end does not open a run. One for another run, or a second one for the same, is passed
    // over.
    if (!board.run || board.run->Name() != end.run || board.run->Finished()) return;
    // The finished run stays with the board, so that repeated messages for it are recognised.
    board.run->End(end.result, end.codes, end.message);
    Said(*board.run);
}

// Returns the board's run by this name, opening it if needed, or null if it was given up. A
// different run still open is closed first, as a board records one at a time.
RecordedRun* StationRecorder::RunOf(Board& board, const std::filesystem::path& runFolder,
                                    const std::string& run, const RecordedRun::Header& header) {
    if (board.givenUp == run) return nullptr;
    if (board.run && board.run->Name() == run) return board.run.get();
    if (board.run) Close(board, "a later run of the board began before this one's end arrived");
    RecordedRun::Header named = header;
    // The folder was named after the topic's serial level, so the serial in the header agrees with
    // where the file lies.
    named.serial = runFolder.filename().string();
    board.run = std::make_unique<RecordedRun>(runFolder, run, named, hdf);
    // The folder may already hold this run complete; it is returned without a word and the callers
    // leave it alone.
    if (board.run->Finished()) return board.run.get();
    if (board.run->Resumed())
        out << board.run->Shown() << ": resumed after " << CodeCount(board.run->Written()) << std::endl;
    else
        out << board.run->Shown() << ": recording" << std::endl;
    return board.run.get();
}

// Needs an open run. If marking it throws, the reset below is not reached, and Failed or Stop
// drops the run instead.
void StationRecorder::Close(Board& board, const std::string& why) {
    if (!board.run->Finished()) {
        board.run->MarkIncomplete(why + " after " + CodeCount(board.run->Written()));
        Said(*board.run);
    }
    board.run.reset();
}

void StationRecorder::Said(const RecordedRun& run) {
    // std::endl flushes, so a result shows at once even when the output goes to a pipe or file.
    out << run.Shown() << ": " << run.Result() << (run.Message().empty() ? "" : ": ") << run.Message()
        << Missing(run) << std::endl;
}

void StationRecorder::Stop() {
    for (auto& [key, board] : boards) {
        if (!board.run) continue;
        // Caught for each board on its own, so a file error in one does not keep the others from
        // being marked.
        try {
            if (!board.run->Finished()) {
                board.run->MarkIncomplete("the recorder stopped after " + CodeCount(board.run->Written()) +
                                          "; recording again into the same folder resumes it");
                Said(*board.run);
            }
        } catch (const DataFileError& error) {
            writeFailed = true;
            err << "tz4870-cli record: " << error.what() << '\n';
        }
        // Reached after a failure as well, so no run is left open and a second Stop finds nothing
        // to do.
        board.run.reset();
    }
}

}  // namespace tz4870
