#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "datafiles/HdfRecordWriter.h"
#include "mqtt/StationMessageParser.h"

namespace tz4870 {

// One run of one board as the recorder files it: FOLDER/RUN.adc, a data
// file that grows batch by batch as a log does (whole lines only, every
// write checked, complete on disk after each batch) and ends as the
// station's own log ended (END after a complete or failed run, none after a
// cancelled one), and beside it FOLDER/RUN.json, its account: the result
// (recording, complete, cancelled, failed or incomplete), the end message,
// and every gap (`gap_first`, `gap_count`: codes the station lost or the
// recorder never received), each time rewritten whole. A run found on disk
// unfinished is resumed where its file ends.
//
// Errors are DataFileError naming the file and the reason.
class RecordedRun {
  public:
    struct Header {
        std::string part;
        std::int32_t bits = 12;
        double span = 1;
        double refVolts = 4.096;
        std::int64_t announced = 0;
        // False when the run's start never came: the header was made from
        // the station's status, its reference assumed.
        bool fromStart = true;
        std::string serial;
        std::string startUtc;
    };

    // Creates the run's files, or takes up those already in `folder`: with
    // `hdf` an HDF5 record FOLDER/RUN.h5 (HdfRecordWriter, with the gaps as
    // `gap_first`/`gap_count` and `complete` true only after a complete end)
    // in place of the `.adc`.
    RecordedRun(std::filesystem::path folder, std::string run, const Header& header, bool hdf = false);
    ~RecordedRun();

    const std::string& Name() const { return run; }
    // Shown in messages: HOST/SERIAL/RUN.adc.
    std::string Shown() const;
    // Whether the file was already there (a restarted recorder).
    bool Resumed() const { return resumed; }
    // Complete, cancelled or failed: later messages change nothing.
    bool Finished() const;
    std::int64_t Written() const { return written; }
    // The index in the run of the next code expected.
    std::int64_t Expected() const { return expected; }
    std::int64_t Missing() const;
    std::size_t Gaps() const { return gapFirst.size(); }

    // Codes from `first` on: what is already written is skipped (a message
    // the broker delivered twice), what is missing before them becomes a
    // gap. Returns the codes newly found missing.
    // `timesNs`: one per code, or none (a record then holds 0 for each).
    std::int64_t Add(std::int64_t first, const std::vector<std::int32_t>& codes,
                     const std::vector<std::int64_t>& timesNs = {});
    // Codes the station says are lost: a gap.
    std::int64_t AddGap(std::int64_t first, std::int64_t count);
    // The station's end: `result` complete, cancelled or failed. Codes the
    // station produced and the recorder never got are a final gap.
    void End(const std::string& result, std::int64_t codes, const std::string& message);
    // Not ended by its station: marked incomplete with `why`.
    void MarkIncomplete(const std::string& why);

    const std::string& Result() const { return result; }
    const std::string& Message() const { return message; }

  private:
    std::filesystem::path DataPath() const;
    std::filesystem::path AccountPath() const;
    void Create(const Header& header);
    void Resume();
    void ResumeRecord();
    void CloseRecord(bool complete);
    std::string Continued() const;
    // `text` for the account, the continuation said when there is one.
    std::string Said(const std::string& text) const;
    void AddMissing(std::int64_t first, std::int64_t count);
    void Append(const std::string& text);
    void WriteAccount();

    std::filesystem::path folder;
    std::string run;
    bool hdf = false;
    // A record HDF5 refuses to reopen (its recorder was killed) is
    // continued in RUN_2.h5, RUN_3.h5, …: the run is the parts in order.
    int piece = 1;
    std::unique_ptr<HdfRecordWriter> record;
    std::string part;
    std::int32_t bits = 12;
    std::int64_t announced = 0;
    bool resumed = false;
    std::string result = "recording";
    std::string message;
    std::int64_t written = 0;
    std::int64_t expected = 0;
    std::vector<std::int64_t> gapFirst;
    std::vector<std::int64_t> gapCount;
};

}  // namespace tz4870
