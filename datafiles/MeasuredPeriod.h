#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "datafiles/HdfRecordSet.h"

namespace tz4870 {

// The mean interval between the samples of a record, in milliseconds, from
// the host times its HDF5 files hold: each file's time from its first
// sample to its last over its intervals, summed over the files, so that the
// pause between separate logs of one board counts in neither. A rotated
// set reads the same as the one run it was cut from.
//
// None when a file is a text file or a record without a time for every
// code, when no file has two samples, or when a file's times do not move
// forward (a record of the virtual clock, a clock set back). Throws
// DataFileError or DataFileFormatError as HdfRecordSet does.
std::optional<double> MeasuredPeriodMs(const std::vector<std::filesystem::path>& paths);
// The same of records already open.
std::optional<double> MeasuredPeriodMs(const HdfRecordSet& records);

}  // namespace tz4870
