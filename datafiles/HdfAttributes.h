#pragma once

#include <hdf5.h>

#include <filesystem>

#include "datafiles/RecordInfo.h"

namespace tz4870 {

// The attributes of an HDF5 record on its root group: `part`, `serial`,
// `start_utc` and `version` as UTF-8 strings; `bits` and `period_ms` int32;
// `announced` int64; `ref_voltage` and `span` double; `complete` a boolean
// as h5py stores one (an 8-bit enum FALSE = 0, TRUE = 1). Errors are
// DataFileError naming `path`.
void WriteRecordAttributes(hid_t file, const RecordInfo& info, const std::filesystem::path& path);
void WriteBoolAttribute(hid_t attribute, bool value, const std::filesystem::path& path);

// What the attributes say; an attribute that is missing or of an unusable
// shape or type leaves RecordInfo's default, so that a record written by
// another program still reads.
RecordInfo ReadRecordAttributes(hid_t file);

}  // namespace tz4870
