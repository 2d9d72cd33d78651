#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tz4870 {

// Whether `export` writes `output` as a data file (.adc or .h5) rather than
// as CSV.
bool IsRecordOutput(const std::string& output);

// `export FILE -o OUT.h5|OUT.adc`: every code of the data file `input` (text
// or HDF5) written as the other kind, whole or not at all. The attributes a
// text header lacks stay empty; a text file's codes get times only from
// `periodMs` (index × period), and a record's times are lost in text. A text
// log without END becomes a record with `complete` false, and back. Returns
// the exit status after telling `out` the file written or `err` why not.
// Several inputs are one record, in order (of one board, or refused).
int ExportRecord(const std::vector<std::string>& inputs, const std::string& output,
                 std::optional<double> periodMs, std::ostream& out, std::ostream& err);

}  // namespace tz4870
