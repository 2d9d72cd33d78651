/*
 * Files one run to disk as a growing data file with a JSON account beside it, and takes both up
 * again after a restart. The constructor either creates the pair or reads it back, and Add,
 * AddGap, End and MarkIncomplete then drive it. The first three compare incoming indexes with
 * `expected`, which equals the codes written plus the codes missing, so repeats fall away and
 * jumps become gaps. Text runs are opened anew for each append, while HDF5 runs go through a
 * writer held in `record`. Once the result is complete, cancelled or failed, these four calls
 * change nothing.
 */
#include "mqtt/RecordedRun.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fstream>
#include <numeric>
#include <span>
#include <sstream>
#include <stdexcept>

#include "datafiles/DataFileError.h"
#include "datafiles/DataFileHeader.h"
#include "datafiles/DataFileWriter.h"
#include "datafiles/HdfRecordReader.h"
#include "mqtt/FlatJson.h"
#include "mqtt/JsonText.h"
#include "platform/files/WholeFile.h"

namespace tz4870 {

namespace {

// Lines before the first code in a text data file; Resume subtracts them from its line count to
// get the number of codes.
constexpr int kHeaderLines = 5;

// A part name from the broker goes into the header's first line: nothing
// there may end the line or add a field before the format mark.
std::string SafePartName(const std::string& part) {
    // Works on at most the first 64 bytes. Control bytes, commas and everything from 0x7F up
    // become '_', so "AB,1" is kept as "AB_1". The result is plain ASCII and never empty.
    std::string safe;
    for (const char c : part.substr(0, 64)) {
        const auto byte = static_cast<unsigned char>(c);
        safe += byte < 0x20 || byte >= 0x7F || c == ',' ? '_' : c;
    }
    return safe.empty() ? "Unknown" : safe;
}

// Gives a JSON array: 5 and 9 become "[5,9]", and no numbers become "[]".
std::string IntegerList(const std::vector<std::int64_t>& numbers) {
    std::string text = "[";
    for (std::size_t i = 0; i < numbers.size(); ++i) text += (i ? "," : "") + std::to_string(numbers[i]);
    return text + "]";
}

// "recording" and "incomplete" are not in this list, so a run left in either state can still be
// resumed and added to.
bool FinishedResult(const std::string& result) {
    return result == "complete" || result == "cancelled" || result == "failed";
}

}  // namespace

RecordedRun::RecordedRun(std::filesystem::path runFolder, std::string runName, const Header& header,
                         bool hdfRecord)
    : folder(std::move(runFolder)), run(std::move(runName)), hdf(hdfRecord) {
    struct stat existing {};
    // lstat does not follow a symbolic link, so a link under the data file's name is refused with
    // EEXIST, as a directory would be, instead of being written through.
    if (::lstat(DataPath().c_str(), &existing) == 0) {
        if (!S_ISREG(existing.st_mode)) throw DataFileError::FromErrno("resume", DataPath(), EEXIST);
        resumed = true;
        Resume();
    } else {
        Create(header);
    }
}

RecordedRun::~RecordedRun() = default;

// The piece number shows up in HDF5 names alone, and from the second piece on: RUN.h5, RUN_2.h5,
// RUN_3.h5. Changing `piece` therefore changes which file every later use of this path means.
std::filesystem::path RecordedRun::DataPath() const {
    if (!hdf) return folder / (run + ".adc");
    return folder / (run + (piece > 1 ? "_" + std::to_string(piece) : "") + ".h5");
}

std::filesystem::path RecordedRun::AccountPath() const {
    return folder / (run + ".json");
}

std::string RecordedRun::Shown() const {
    // Keeps the last two folder names and the file name, so /data/host/123/run.adc is shown as
    // host/123/run.adc.
    return (folder.parent_path().filename() / folder.filename() / DataPath().filename()).string();
}

bool RecordedRun::Finished() const {
    return FinishedResult(result);
}

std::int64_t RecordedRun::Missing() const {
    // The 64-bit start value makes the whole sum 64-bit; a plain 0 would add up in int.
    return std::accumulate(gapCount.begin(), gapCount.end(), std::int64_t{0});
}

void RecordedRun::Create(const Header& header) {
    // Must come before the header is built: the name is widened there character by character,
    // which is right because it holds ASCII alone by then. The announced count is capped at
    // INT32_MAX for the header, while the account keeps the full number.
    part = SafePartName(header.part);
    bits = header.bits;
    announced = header.announced;
    DataFileHeader fileHeader =
        DataFileHeader::ForLog(std::wstring(part.begin(), part.end()), bits, header.refVolts, header.span,
                               static_cast<std::int32_t>(std::min<std::int64_t>(announced, INT32_MAX)));
    if (!header.fromStart) message = "the run's start was not received: the header's reference is assumed";
    // The account first: a data file on disk always has one.
    WriteAccount();
    if (hdf) {
        RecordInfo info;
        info.part = part;
        info.bits = bits;
        info.refVoltage = header.refVolts;
        info.span = header.span;
        info.serial = header.serial;
        info.startUtc = header.startUtc;
        info.announced = announced;
        record = std::make_unique<HdfRecordWriter>(DataPath(), info, true, true);
        return;
    }
    // WriteWholeFile reports failure as text, and an empty string means the file was written.
    const std::string problem = WriteWholeFile(DataPath(), fileHeader.Format());
    if (!problem.empty())
        throw DataFileError("Cannot create \"" + DataPath().string() + "\": " + problem, DataPath());
}

// Rebuilds the state from disk. The result, message and gaps come from the account, but the number
// of codes is counted in the data file itself, because the account is not rewritten after each
// batch.
void RecordedRun::Resume() {
    // The account: result and gaps (absent if the recorder died between the
    // two files' creation).
    if (std::ifstream in{AccountPath(), std::ios::binary}) {
        std::ostringstream text;
        text << in.rdbuf();
        try {
            const FlatJsonObject account = ParseFlatJson(text.str(), SIZE_MAX);
            const auto string = [&](const char* key) {
                const auto it = account.find(key);
                return it != account.end() ? it->second.text : std::string();
            };
            const auto list = [&](const char* key) {
                const auto it = account.find(key);
                return it != account.end() ? it->second.integers : std::vector<std::int64_t>();
            };
            result = string("result");
            message = string("message");
            part = string("part");
            // A missing or non-integer value leaves the member's default in place.
            if (const auto it = account.find("bits"); it != account.end() && it->second.whole)
                bits = static_cast<std::int32_t>(*it->second.whole);
            if (const auto it = account.find("announced"); it != account.end() && it->second.whole)
                announced = *it->second.whole;
            gapFirst = list("gap_first");
            gapCount = list("gap_count");
            // The two lists are read in parallel, one start and one count per gap. If their
            // lengths differ they cannot be paired, so both are dropped.
            if (gapFirst.size() != gapCount.size()) gapFirst = gapCount = {};
        } catch (const std::invalid_argument&) {
            // An account that does not parse is treated like an absent one: the run counts as
            // still recording.
            result = "recording";
        }
    }
    if (hdf) {
        ResumeRecord();
        return;
    }
    // The data file: its code lines up to END; a line cut by a crash is
    // taken off so the next batch starts on a line of its own.
    const int descriptor = ::open(DataPath().c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) throw DataFileError::FromErrno("resume", DataPath(), errno);
    char buffer[65536];
    // `offset` counts the bytes read and `lineEnd` is the offset just after the last newline. In a
    // file of 1003 bytes whose last newline is byte 1000, they end as 1003 and 1000, and the last
    // 3 bytes are cut off.
    off_t offset = 0;
    off_t lineEnd = 0;
    int lines = 0;
    bool ended = false;
    std::string line;
    for (;;) {
        const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
        if (got < 0) {
            // errno is saved first because close may overwrite it.
            const int error = errno;
            ::close(descriptor);
            throw DataFileError::FromErrno("resume", DataPath(), error);
        }
        if (got == 0) break;
        for (ssize_t i = 0; i < got; ++i) {
            ++offset;
            if (buffer[i] != '\n') {
                // Eight characters are enough to recognise "END\r"; a longer line keeps its first
                // eight and so can never compare equal to it. This keeps memory small whatever the
                // line length.
                if (line.size() < 8) line += buffer[i];
                continue;
            }
            lineEnd = offset;
            ++lines;
            // Header lines are left out of the test, so END counts as the end mark only after
            // them.
            if (lines > kHeaderLines && line == "END\r") ended = true;
            line.clear();
        }
    }
    if (offset != lineEnd && ::ftruncate(descriptor, lineEnd) != 0) {
        const int error = errno;
        ::close(descriptor);
        throw DataFileError::FromErrno("resume", DataPath(), error);
    }
    if (::close(descriptor) != 0) throw DataFileError::FromErrno("resume", DataPath(), errno);
    // With 5 header lines, 100 codes and END there are 106 lines, giving 106 - 5 - 1 = 100 codes.
    // A file cut inside its header would give a negative number, hence the floor of 0.
    written = std::max(0, lines - kHeaderLines - (ended ? 1 : 0));
    // Gaps take up indexes but no lines: 100 codes and 20 missing make index 120 the next one
    // expected.
    expected = written + Missing();
    // End writes END before the account, so a recorder that stopped between the two leaves an
    // ended file under an unfinished account. Such a run is taken as complete; a finished result
    // in the account is kept as it is.
    if (ended && !Finished()) result = "complete";
    if (!Finished()) result = "recording";
}

// Walks the pieces in order, adding up the codes of each one that has a successor, and leaves
// `piece` at the last. That piece is then only counted if the run is finished, and reopened for
// appending otherwise.
void RecordedRun::ResumeRecord() {
    std::int64_t earlier = 0;
    // DataPath depends on `piece`, so the number is raised just for the look and then put back.
    // symlink_status keeps a symbolic link from passing as a piece.
    const auto next = [this] {
        ++piece;
        const bool there = std::filesystem::is_regular_file(std::filesystem::symlink_status(DataPath()));
        --piece;
        return there;
    };
    for (; next(); ++piece) earlier += HdfRecordReader(DataPath()).Count();
    if (Finished()) {
        written = earlier + HdfRecordReader(DataPath()).Count();
        expected = written + Missing();
        return;
    }
    result = "recording";
    try {
        record = std::make_unique<HdfRecordWriter>(DataPath(), HdfRecordWriter::Reopen{});
    } catch (const DataFileError&) {
        // The last piece cannot be reopened for writing but is still read for its count and its
        // description, which the new piece takes over. `piece` has to go up after the reader is
        // made and before the writer is, since both ask DataPath for their file.
        const HdfRecordReader killed(DataPath());
        earlier += killed.Count();
        ++piece;
        record = std::make_unique<HdfRecordWriter>(DataPath(), killed.Info(), true, true);
        // The gap lists cover the whole run, so the new piece receives all of them, including
        // those from earlier pieces.
        record->SetGaps(gapFirst, gapCount);
        message = Continued();
    }
    written = earlier + record->Count();
    expected = written + Missing();
}

std::string RecordedRun::Continued() const {
    return "continued in " + DataPath().filename().string() +
           " after a recorder stopped without closing the record";
}

std::string RecordedRun::Said(const std::string& text) const {
    // End and MarkIncomplete replace the message, so the note about the continuation is added
    // again here or it would be lost.
    return piece > 1 ? text + "; " + Continued() : text;
}

void RecordedRun::CloseRecord(bool complete) {
    if (!record) return;
    // Moved out before finishing, so `record` is already null if Finish throws and the writer is
    // not finished twice.
    const std::unique_ptr<HdfRecordWriter> closing = std::move(record);
    closing->Finish(complete);
}

// Takes the part of a batch that is new. With 100 expected, 30 codes from 90 on reach 120: 10 are
// skipped, 20 written, and 120 is expected next. The same batch starting at 110 first records 100
// to 109 as a gap and is then written whole.
std::int64_t RecordedRun::Add(std::int64_t first, const std::vector<std::int32_t>& codes,
                              const std::vector<std::int64_t>& timesNs) {
    if (Finished()) return 0;
    const std::int64_t end = first + static_cast<std::int64_t>(codes.size());
    if (end <= expected) return 0;
    std::int64_t missing = 0;
    if (first > expected) {
        missing = first - expected;
        AddMissing(expected, missing);
    }
    // After a gap was recorded `expected` equals `first`, so nothing is skipped.
    const std::size_t skip = static_cast<std::size_t>(std::max<std::int64_t>(0, expected - first));
    if (record) {
        const std::span<const std::int32_t> fresh = std::span(codes).subspan(skip);
        std::vector<std::int64_t> times(fresh.size(), 0);
        // Times are used when there is exactly one per code, and are skipped by the same amount to
        // stay aligned; otherwise the zeros remain.
        if (timesNs.size() == codes.size())
            std::copy(timesNs.begin() + static_cast<std::ptrdiff_t>(skip), timesNs.end(), times.begin());
        record->Append(fresh, times, false);
        written += static_cast<std::int64_t>(fresh.size());
        expected = end;
        return missing;
    }
    std::string text;
    text.reserve((codes.size() - skip) * 12);
    for (std::size_t i = skip; i < codes.size(); ++i) AppendCodeLine(text, codes[i]);
    // The counters move after the write, so if it throws they still match the file, and the same
    // batch can be given again.
    Append(text);
    written += static_cast<std::int64_t>(codes.size() - skip);
    expected = end;
    return missing;
}

std::int64_t RecordedRun::AddGap(std::int64_t first, std::int64_t count) {
    if (Finished()) return 0;
    const std::int64_t end = first + count;
    if (end <= expected) return 0;
    // Codes before the gap that never came are missing as well.
    const std::int64_t missing = end - expected;
    AddMissing(expected, missing);
    return missing;
}

void RecordedRun::AddMissing(std::int64_t first, std::int64_t count) {
    // A gap that starts where the last one ended extends it: 20 missing from 100 on, then 5 from
    // 120 on, are kept as 25 from 100 on.
    if (!gapFirst.empty() && gapFirst.back() + gapCount.back() == first) {
        gapCount.back() += count;
    } else {
        gapFirst.push_back(first);
        gapCount.push_back(count);
    }
    expected = first + count;
    // Said before the codes after it are written: the account never claims
    // fewer gaps than the file has.
    WriteAccount();
    if (record) record->SetGaps(gapFirst, gapCount);
}

void RecordedRun::End(const std::string& endResult, std::int64_t codes, const std::string& endMessage) {
    if (Finished()) return;
    // Runs while the result is still "recording", so the account written for this last gap does
    // not yet call the run finished.
    if (codes > expected) AddMissing(expected, codes - expected);
    // An unknown word from the station is filed as "failed", so the run is finished after this
    // call whatever was sent.
    result = FinishedResult(endResult) ? endResult : "failed";
    message = Said(endMessage);
    // A log ends with END unless it was cancelled.
    if (record)
        CloseRecord(result == "complete");
    else if (result != "cancelled")
        Append("END\r\n");
    WriteAccount();
}

void RecordedRun::MarkIncomplete(const std::string& why) {
    if (Finished()) return;
    // Not a finished result, and no END is written to a text file, so a later recorder can go on
    // with the run.
    result = "incomplete";
    message = Said(why);
    CloseRecord(false);
    WriteAccount();
}

void RecordedRun::Append(const std::string& text) {
    if (text.empty()) return;
    const int descriptor = ::open(DataPath().c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) throw DataFileError::FromErrno("write", DataPath(), errno);
    struct stat before {};
    // The size before the batch is what a failed write is cut back to, so a batch is never left
    // half written when the cut succeeds.
    if (::fstat(descriptor, &before) != 0) {
        const int error = errno;
        ::close(descriptor);
        throw DataFileError::FromErrno("write", DataPath(), error);
    }
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t put = ::write(descriptor, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            // A write that accepts nothing sets no errno, so it is reported as a full disk.
            const int error = put < 0 ? errno : ENOSPC;
            // Taken back whole: the file always ends on a whole line.
            [[maybe_unused]] const int takenBack = ::ftruncate(descriptor, before.st_size);
            ::close(descriptor);
            throw DataFileError::FromErrno("write", DataPath(), error);
        }
        done += static_cast<std::size_t>(put);
    }
    // Some file systems report a failed write only on close.
    if (::close(descriptor) != 0) throw DataFileError::FromErrno("write", DataPath(), errno);
}

// Resume reads back all but `run`, `codes` and `missing`. `codes` is the count at the time of this
// rewrite and falls behind the data file as further batches arrive without a gap.
void RecordedRun::WriteAccount() {
    const std::string text =
        "{\"run\":" + JsonString(run) + ",\"part\":" + JsonString(part) +
        ",\"bits\":" + std::to_string(bits) + ",\"announced\":" + std::to_string(announced) +
        ",\"result\":" + JsonString(result) + ",\"message\":" + JsonString(message) +
        ",\"codes\":" + std::to_string(written) + ",\"missing\":" + std::to_string(Missing()) +
        ",\"gap_first\":" + IntegerList(gapFirst) + ",\"gap_count\":" + IntegerList(gapCount) + "}\n";
    const std::string problem = WriteWholeFile(AccountPath(), text);
    if (!problem.empty())
        throw DataFileError("Cannot write \"" + AccountPath().string() + "\": " + problem, AccountPath());
}

}  // namespace tz4870
