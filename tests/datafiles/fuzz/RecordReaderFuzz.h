#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tz4870 {

// Builds an HDF5 file from the bytes, as another program might have written
// one (datasets `codes` and `times_ns` present or not, of any integer,
// float or string type, one or two dimensions, any lengths; each attribute
// present or not, of any type and shape) and reads it as a record, with
// HdfRecordReader and the command line's Load Data; returns a description
// of the first broken rule, or an empty string.
//
// The bytes steer the file's structure, not its encoding: a file of
// corrupted bytes tests the HDF5 library's own decoder, which is the
// library's to harden.
std::string RecordReaderFault(const std::uint8_t* data, std::size_t size);

}  // namespace tz4870
