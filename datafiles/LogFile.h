#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "datafiles/DataFileHeader.h"
#include "datafiles/RecordWriter.h"

namespace tz4870 {

// A log file held open from its header to its END line, so that every batch
// goes to the file the run created and not to whatever the path names by
// then. Each batch is written whole and the file is complete on disk after
// it (no buffering in the process); errors are DataFileError, naming the file
// and the reason.
class LogFile : public RecordWriter {
  public:
    // Replaces the file at `path` with the header. When the header cannot be
    // written whole, the file is removed again and DataFileError thrown.
    LogFile(std::filesystem::path path, const DataFileHeader& header);
    ~LogFile() override;

    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Appends the codes, and END when `end` is set: all of it or, on an
    // error, none of it, so the file always ends on a whole line. Fails when
    // the path no longer names this file, saying what became of it: removed,
    // moved to another name in its folder (named), moved out of its folder,
    // or replaced by another file; and when its size is no longer what this
    // writer made it (truncated or written to by another program).
    void Append(const std::vector<std::int32_t>& codes, bool end) { AppendCodes(codes, end); }
    // A text log keeps no times.
    void Append(std::span<const std::int32_t> codes, std::span<const std::int64_t>, bool end) override {
        AppendCodes(codes, end);
    }

  private:
    void AppendCodes(std::span<const std::int32_t> codes, bool end);
    void CheckStillAtPath() const;
    void Write(const std::string& text, const char* action);

    std::filesystem::path path;
    int descriptor = -1;
    off_t size = 0;
};

}  // namespace tz4870
