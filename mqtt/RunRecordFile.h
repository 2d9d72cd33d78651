#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "datafiles/DataFileHeader.h"

namespace tz4870 {

// One run's record as a recorder builds it: a data file (.adc) growing under
// a hidden temporary name beside its final one, the codes in order, and
// renamed into place once the run has ended (with END) or its station has
// died (without END: the file says it is incomplete). Codes that never
// arrived are listed in RUN.gaps beside it ("first,count" per line), since a
// data file has no way to mark them. A recorder restarted mid-run finds the
// temporary file and goes on with it.
class RunRecordFile {
  public:
    // Opens the temporary file of `finalPath`, going on with one a
    // previous recorder left, or starting it with `header`. Throws
    // std::runtime_error naming the file when it cannot be written.
    RunRecordFile(std::filesystem::path finalPath, const DataFileHeader& header);

    // Codes from index `first` on: those already held are skipped (a
    // broker's redelivery), a jump forward is a gap.
    void Add(std::int64_t first, const std::vector<std::int64_t>& codes);
    // `count` codes from `first` on that the station says it lost.
    void Gap(std::int64_t first, std::int64_t count);
    // Ends the file (with END when `complete`) and renames it into place;
    // the final name, which may be numbered when the name was taken.
    std::filesystem::path Close(bool complete);

    std::int64_t Codes() const { return next; }
    std::int64_t Missing() const { return missing; }

    static std::filesystem::path TemporaryOf(const std::filesystem::path& finalPath);

  private:
    void Check(const char* what);

    std::filesystem::path finalPath;
    std::filesystem::path temporary;
    std::ofstream out;
    std::int64_t next = 0;
    std::int64_t missing = 0;
    std::vector<std::pair<std::int64_t, std::int64_t>> gaps;
};

}  // namespace tz4870
