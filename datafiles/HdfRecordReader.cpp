/*
 * Opens a record, fixes its length once and then serves ranges of codes and times from the open
 * datasets. The constructor sorts failures into files that cannot be opened and files that are not
 * records, and reads the attributes last. Both public reads go through Read, which checks the
 * range against that fixed length.
 */
#include "datafiles/HdfRecordReader.h"

#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <stdexcept>

#include "datafiles/DataFileError.h"
#include "datafiles/DataFileFormatError.h"
#include "datafiles/HdfAttributes.h"

namespace tz4870 {

namespace {

// The length of a one-dimensional integer dataset `name`, or nothing when
// there is none of that shape.
std::optional<std::int64_t> SeriesLength(hid_t set) {
    // Any integer width or sign passes, since Read lets the library convert to the memory type.
    const HdfHandle type(H5Dget_type(set), H5Tclose);
    if (!type.Valid() || H5Tget_class(type.Get()) != H5T_INTEGER) return std::nullopt;
    const HdfHandle space(H5Dget_space(set), H5Sclose);
    if (!space.Valid() || H5Sget_simple_extent_ndims(space.Get()) != 1) return std::nullopt;
    hsize_t length = 0;
    if (H5Sget_simple_extent_dims(space.Get(), &length, nullptr) != 1) return std::nullopt;
    return static_cast<std::int64_t>(length);
}

// An empty handle stands for both a missing dataset and one of the wrong shape. The constructor
// rejects the file when that is `codes` and goes on without times when it is `times_ns`.
HdfHandle OpenSeries(hid_t file, const char* name) {
    if (H5Lexists(file, name, H5P_DEFAULT) <= 0) return {};
    HdfHandle set(H5Dopen2(file, name, H5P_DEFAULT), H5Dclose);
    if (!set.Valid() || !SeriesLength(set.Get())) return {};
    return set;
}

}  // namespace

HdfRecordReader::HdfRecordReader(const std::filesystem::path& recordPath) : path(recordPath) {
    SilenceHdfErrors();
    struct stat status {};
    // Asked before HDF5 is involved, so that a missing file is reported with the system's reason
    // and a pipe is never opened.
    if (::stat(path.c_str(), &status) != 0) throw DataFileError::FromErrno("open", path, errno);
    if (!S_ISREG(status.st_mode)) {
        throw DataFileError("Cannot open \"" + path.string() + "\": not a regular file", path);
    }
    if (H5Fis_hdf5(path.c_str()) <= 0) {
        H5Eclear2(H5E_DEFAULT);
        throw DataFileFormatError(path);
    }
    // A record whose writer has not closed it (still logging, or killed)
    // opens only beside that writer.
    hid_t id = H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
    if (id < 0) {
        // The first attempt's errors are dropped, so the reason reported is that of the second.
        H5Eclear2(H5E_DEFAULT);
        id = CheckHdf(H5Fopen(path.c_str(), H5F_ACC_RDONLY | H5F_ACC_SWMR_READ, H5P_DEFAULT), "open", path);
    }
    file = HdfHandle(id, H5Fclose);
    codes = OpenSeries(file.Get(), "codes");
    if (!codes.Valid()) {
        H5Eclear2(H5E_DEFAULT);
        throw DataFileFormatError(path);
    }
    count = *SeriesLength(codes.Get());
    times = OpenSeries(file.Get(), "times_ns");
    // With 1000 codes and 990 times the count is 990, and Read refuses the last ten codes.
    if (times.Valid()) count = std::min(count, *SeriesLength(times.Get()));
    info = ReadRecordAttributes(file.Get());
    // Absent or unusable attributes are no error here, so whatever they left on the stack must not
    // become the reason of a later failure.
    H5Eclear2(H5E_DEFAULT);
}

void HdfRecordReader::ReadCodes(std::int64_t first, std::span<std::int32_t> out) const {
    Read(codes.Get(), H5T_NATIVE_INT32, first, out.size(), out.data());
}

void HdfRecordReader::ReadTimes(std::int64_t first, std::span<std::int64_t> out) const {
    if (!times.Valid()) throw std::logic_error("the record holds no times");
    Read(times.Get(), H5T_NATIVE_INT64, first, out.size(), out.data());
}

void HdfRecordReader::Read(hid_t set, hid_t memoryType, std::int64_t first, std::size_t n, void* out) const {
    // With a count of 1000, ten values from 990 pass and eleven throw. An empty read at 1000 is
    // valid and returns before any HDF5 call.
    if (first < 0 || first + static_cast<std::int64_t>(n) > count) throw std::out_of_range("past the record");
    if (n == 0) return;
    const auto start = static_cast<hsize_t>(first);
    const hsize_t length = n;
    const HdfHandle fileSpace(CheckHdf(H5Dget_space(set), "read", path), H5Sclose);
    CheckHdf(H5Sselect_hyperslab(fileSpace.Get(), H5S_SELECT_SET, &start, nullptr, &length, nullptr), "read",
             path);
    const HdfHandle memorySpace(CheckHdf(H5Screate_simple(1, &length, nullptr), "read", path), H5Sclose);
    CheckHdf(H5Dread(set, memoryType, memorySpace.Get(), fileSpace.Get(), H5P_DEFAULT, out), "read", path);
}

}  // namespace tz4870
