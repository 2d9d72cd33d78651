/*
 * Writes a record that can be read while it grows and resumed after a kill. Both constructors end
 * with the file in single-writer mode and flushed: one creates the datasets and attributes, the
 * other opens them and trims the series to a common length. Append then extends the series at
 * `count` and flushes by amount or by time, and Finish marks the record complete and closes it.
 * Datasets are closed before the file throughout, because HDF5 keeps a file open while objects in
 * it are.
 */
#include "datafiles/HdfRecordWriter.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "datafiles/DataFileError.h"
#include "datafiles/HdfAttributes.h"
#include "datafiles/HeldFileCheck.h"

namespace tz4870 {

namespace {

// 256 KB of codes a chunk: large enough that a long record has few, small
// enough that a flush writes little beyond the codes it adds.
constexpr hsize_t kChunk = 65536;

// The series starts empty and can grow without limit, which HDF5 allows only for a chunked layout.
HdfHandle CreateSeries(hid_t file, const char* name, hid_t type, const std::filesystem::path& path) {
    const hsize_t none = 0;
    const hsize_t unlimited = H5S_UNLIMITED;
    const HdfHandle space(CheckHdf(H5Screate_simple(1, &none, &unlimited), "create", path), H5Sclose);
    const HdfHandle layout(CheckHdf(H5Pcreate(H5P_DATASET_CREATE), "create", path), H5Pclose);
    CheckHdf(H5Pset_chunk(layout.Get(), 1, &kChunk), "create", path);
    return HdfHandle(
        CheckHdf(H5Dcreate2(file, name, type, space.Get(), H5P_DEFAULT, layout.Get(), H5P_DEFAULT), "create",
                 path),
        H5Dclose);
}

// Makes the dataset end at from + n, whether that lengthens or shortens it, then writes the last n
// values. With from 100 and n 50 it ends at 150; with from 0 the whole content is replaced.
void WriteTail(hid_t set, hid_t memoryType, hsize_t from, hsize_t n, const void* data,
               const std::filesystem::path& path) {
    const hsize_t size = from + n;
    CheckHdf(H5Dset_extent(set, &size), "write", path);
    // Fetched after the resize, because a dataspace is a snapshot and an older one would not
    // contain the range selected next.
    const HdfHandle fileSpace(CheckHdf(H5Dget_space(set), "write", path), H5Sclose);
    CheckHdf(H5Sselect_hyperslab(fileSpace.Get(), H5S_SELECT_SET, &from, nullptr, &n, nullptr), "write",
             path);
    const HdfHandle memorySpace(CheckHdf(H5Screate_simple(1, &n, nullptr), "write", path), H5Sclose);
    CheckHdf(H5Dwrite(set, memoryType, memorySpace.Get(), fileSpace.Get(), H5P_DEFAULT, data), "write", path);
}

hsize_t Extent(hid_t set, const std::filesystem::path& path) {
    const HdfHandle space(CheckHdf(H5Dget_space(set), "resume", path), H5Sclose);
    // The rank is checked first because `size` has room for one dimension.
    if (H5Sget_simple_extent_ndims(space.Get()) != 1)
        throw DataFileError("Cannot resume \"" + path.string() + "\": not a record", path);
    hsize_t size = 0;
    CheckHdf(H5Sget_simple_extent_dims(space.Get(), &size, nullptr), "resume", path);
    return size;
}

// A missing dataset gives an empty handle, and the caller decides whether that matters; one that
// exists but does not open throws.
HdfHandle OpenSeries(hid_t file, const char* name, const std::filesystem::path& path) {
    if (H5Lexists(file, name, H5P_DEFAULT) <= 0) return {};
    return HdfHandle(CheckHdf(H5Dopen2(file, name, H5P_DEFAULT), "resume", path), H5Dclose);
}

}  // namespace

HdfRecordWriter::HdfRecordWriter(std::filesystem::path recordPath, const RecordInfo& info, bool withTimes,
                                 bool withGaps)
    : path(std::move(recordPath)) {
    SilenceHdfErrors();
    try {
        Create(info, withTimes, withGaps);
    } catch (const DataFileError&) {
        // Half a record is no record: a run that cannot start leaves none.
        codesSet.Reset();
        timesSet.Reset();
        gapFirstSet.Reset();
        gapCountSet.Reset();
        // Noted before Reset, which clears the identifier. When the file could not be created at
        // all, whatever is at the path stays.
        const bool created = file.Valid();
        file.Reset();
        std::error_code ignored;
        // Only a regular file is ours to remove, never a device at the path.
        if (created && std::filesystem::is_regular_file(std::filesystem::symlink_status(path, ignored)))
            std::filesystem::remove(path, ignored);
        throw;
    }
    lastFlush = std::chrono::steady_clock::now();
}

// Unlike the creating constructor, a failure here leaves the file in place, since it holds an
// earlier run's data.
HdfRecordWriter::HdfRecordWriter(std::filesystem::path recordPath, Reopen) : path(std::move(recordPath)) {
    SilenceHdfErrors();
    Open();
    lastFlush = std::chrono::steady_clock::now();
}

void HdfRecordWriter::Open() {
    const HdfHandle access(CheckHdf(H5Pcreate(H5P_FILE_ACCESS), "resume", path), H5Pclose);
    // Single-writer mode, started below, needs the newest format here as it does in Create.
    CheckHdf(H5Pset_libver_bounds(access.Get(), H5F_LIBVER_LATEST, H5F_LIBVER_LATEST), "resume", path);
    file = HdfHandle(CheckHdf(H5Fopen(path.c_str(), H5F_ACC_RDWR, access.Get()), "resume", path), H5Fclose);
    codesSet = OpenSeries(file.Get(), "codes", path);
    if (!codesSet.Valid()) throw DataFileError("Cannot resume \"" + path.string() + "\": not a record", path);
    timesSet = OpenSeries(file.Get(), "times_ns", path);
    gapFirstSet = OpenSeries(file.Get(), "gap_first", path);
    gapCountSet = OpenSeries(file.Get(), "gap_count", path);
    hsize_t size = Extent(codesSet.Get(), path);
    // With 1000 codes and 990 times on disk, both series are cut to 990 and the next batch goes in
    // at 990.
    if (timesSet.Valid()) size = std::min(size, Extent(timesSet.Get(), path));
    // A code whose time a kill kept from the disk goes, as a cut line does.
    CheckHdf(H5Dset_extent(codesSet.Get(), &size), "resume", path);
    if (timesSet.Valid()) CheckHdf(H5Dset_extent(timesSet.Get(), &size), "resume", path);
    count = static_cast<std::int64_t>(size);
    CheckHdf(H5Fstart_swmr_write(file.Get()), "resume", path);
    // Puts the trimmed lengths on the disk before any new code is added.
    Flush();
}

// An existing file at the path is emptied by H5F_ACC_TRUNC. If a later step throws, the
// constructor closes and removes what was made.
void HdfRecordWriter::Create(const RecordInfo& info, bool withTimes, bool withGaps) {
    const HdfHandle access(CheckHdf(H5Pcreate(H5P_FILE_ACCESS), "create", path), H5Pclose);
    // The newest format is the one single-writer mode needs.
    CheckHdf(H5Pset_libver_bounds(access.Get(), H5F_LIBVER_LATEST, H5F_LIBVER_LATEST), "create", path);
    file =
        HdfHandle(CheckHdf(H5Fcreate(path.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, access.Get()), "create", path),
                  H5Fclose);
    codesSet = CreateSeries(file.Get(), "codes", H5T_STD_I32LE, path);
    if (withTimes) timesSet = CreateSeries(file.Get(), "times_ns", H5T_STD_I64LE, path);
    if (withGaps) {
        gapFirstSet = CreateSeries(file.Get(), "gap_first", H5T_STD_I64LE, path);
        gapCountSet = CreateSeries(file.Get(), "gap_count", H5T_STD_I64LE, path);
    }
    RecordInfo started = info;
    // Set here whatever the caller passed, so a run that is killed leaves a record marked
    // unfinished. Finish(true) is what changes it.
    started.complete = false;
    started.version = "tz4870 " TZ4870_VERSION;
    WriteRecordAttributes(file.Get(), started, path);
    // Every object and attribute exists before this: the mode allows no new
    // ones, only data and the values of attributes.
    CheckHdf(H5Fstart_swmr_write(file.Get()), "create", path);
    Flush();
}

// Closes without marking the record complete, and close failures go unreported. After Finish the
// handles are empty and these calls do nothing.
HdfRecordWriter::~HdfRecordWriter() {
    codesSet.Reset();
    timesSet.Reset();
    gapFirstSet.Reset();
    gapCountSet.Reset();
    file.Reset();
}

void HdfRecordWriter::Append(std::span<const std::int32_t> codes, std::span<const std::int64_t> timesNs,
                             bool end) {
    if (!file.Valid())
        throw DataFileError("Cannot write \"" + path.string() + "\": the record is closed", path);
    // Comes before any write, so a throw here leaves the series and `count` as they were.
    CheckPathNamesHeldFile(path, Descriptor());
    // A batch may be empty, which lets a call serve just to end the record or to flush when the
    // interval has passed.
    if (!codes.empty()) Extend(codes, timesNs);
    if (end) {
        Finish(true);
        return;
    }
    // The clock is looked at only when Append is called, so without calls nothing is flushed.
    // Finish does its own flush, hence the return above.
    if (unflushed >= kFlushCodes || std::chrono::steady_clock::now() - lastFlush >= kFlushInterval) Flush();
}

void HdfRecordWriter::Extend(std::span<const std::int32_t> codes, std::span<const std::int64_t> timesNs) {
    // With a times series, 500 codes need 500 times; without one, timesNs must be empty.
    if (timesNs.size() != (timesSet.Valid() ? codes.size() : 0)) {
        throw DataFileError(
            "Cannot write \"" + path.string() + "\": a time is needed for every code, or none", path);
    }
    const auto from = static_cast<hsize_t>(count);
    const hsize_t n = codes.size();
    try {
        // Times first: a reader takes the shorter of the two, so a code is
        // never without its time.
        if (timesSet.Valid()) WriteTail(timesSet.Get(), H5T_NATIVE_INT64, from, n, timesNs.data(), path);
        WriteTail(codesSet.Get(), H5T_NATIVE_INT32, from, n, codes.data(), path);
    } catch (const DataFileError&) {
        // The batch is taken back, as a text log takes back a cut line.
        H5Dset_extent(codesSet.Get(), &from);
        // The results are ignored so that the caller gets the write's own error. Both series
        // return to `from`, even if the times had already gone in, and `count` has not moved, so
        // the next batch starts at the same place.
        if (timesSet.Valid()) H5Dset_extent(timesSet.Get(), &from);
        throw;
    }
    // Advanced only once both series hold the batch.
    count += static_cast<std::int64_t>(n);
    unflushed += static_cast<std::int64_t>(n);
}

// Replaces the whole list each time: three gaps followed by a call with two leave two. The spans
// are parallel, one count for each first. Nothing is flushed here; that waits for a later Append
// or Finish.
void HdfRecordWriter::SetGaps(std::span<const std::int64_t> first, std::span<const std::int64_t> counts) {
    if (!file.Valid() || !gapFirstSet.Valid() || first.size() != counts.size())
        throw DataFileError("Cannot write \"" + path.string() + "\": the record takes no gaps", path);
    CheckPathNamesHeldFile(path, Descriptor());
    if (first.empty()) {
        const hsize_t none = 0;
        CheckHdf(H5Dset_extent(gapFirstSet.Get(), &none), "write", path);
        CheckHdf(H5Dset_extent(gapCountSet.Get(), &none), "write", path);
        return;
    }
    WriteTail(gapFirstSet.Get(), H5T_NATIVE_INT64, 0, first.size(), first.data(), path);
    WriteTail(gapCountSet.Get(), H5T_NATIVE_INT64, 0, counts.size(), counts.data(), path);
}

void HdfRecordWriter::Flush() {
    // This hands the library's buffers to the system, and fsync then brings them to the disk, so
    // the order matters. The counters are reset after both succeed, so a failed flush is still due
    // at the next Append.
    CheckHdf(H5Fflush(file.Get(), H5F_SCOPE_LOCAL), "write", path);
    // A power cut keeps what the disk has, not what the cache had.
    if (::fsync(Descriptor()) != 0) throw DataFileError::FromErrno("write", path, errno);
    unflushed = 0;
    lastFlush = std::chrono::steady_clock::now();
}

// With `complete` false the record is flushed and closed but stays marked unfinished. Afterwards
// Append, SetGaps and a second Finish throw, because the file handle is empty.
void HdfRecordWriter::Finish(bool complete) {
    if (!file.Valid())
        throw DataFileError("Cannot write \"" + path.string() + "\": the record is closed", path);
    if (complete) {
        const HdfHandle attribute(CheckHdf(H5Aopen(file.Get(), "complete", H5P_DEFAULT), "write", path),
                                  H5Aclose);
        // Set before the flush, so that the mark reaches the disk along with the last codes.
        WriteBoolAttribute(attribute.Get(), true, path);
    }
    Flush();
    // Each closed whatever became of the others.
    const bool codesClosed = codesSet.Reset();
    const bool timesClosed = timesSet.Reset();
    const bool gapFirstClosed = gapFirstSet.Reset();
    const bool gapCountClosed = gapCountSet.Reset();
    // The file goes last. Resetting a handle that was never opened reports success, so a record
    // without times or gaps passes the check below.
    const bool fileClosed = file.Reset();
    if (!codesClosed || !timesClosed || !gapFirstClosed || !gapCountClosed || !fileClosed)
        throw DataFileError("Cannot write \"" + path.string() + "\": closing the record failed", path);
}

// The library returns a pointer to its own descriptor, which stays its property: it must not be
// closed here and is of use only while the file is open.
int HdfRecordWriter::Descriptor() const {
    void* handle = nullptr;
    CheckHdf(H5Fget_vfd_handle(file.Get(), H5P_DEFAULT, &handle), "write", path);
    return *static_cast<int*>(handle);
}

}  // namespace tz4870
