/*
 * Turns the input bytes into an HDF5 file of random shape and checks that the record reader takes
 * or refuses it as it should. AddSeries and AddAttribute draw their choices from one shared Bytes,
 * so the order of the calls decides what each byte means, and a changed order gives a stored input
 * another meaning. AddSeries also returns what a reader must find. RecordReaderFault closes the
 * file, opens it as a record, compares the two and removes it.
 */
#include "tests/datafiles/fuzz/RecordReaderFuzz.h"

#include <hdf5.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <vector>

#include "datafiles/DataFileError.h"
#include "datafiles/DataFileFormatError.h"
#include "datafiles/HdfHandle.h"
#include "datafiles/HdfRecordReader.h"
#include "datafiles/RecordLoad.h"

namespace tz4870 {

namespace {

// The bytes read one after another; zeros once they run out.
class Bytes {
  public:
    // Keeps the pointer without copying, so the data must outlive this object.
    Bytes(const std::uint8_t* data, std::size_t size) : data(data), size(size) {}

    std::uint8_t Next() { return at < size ? data[at++] : 0; }
    // A number from 0 to `most`.
    unsigned Below(unsigned most) { return most == 0 ? 0 : Next() % (most + 1); }
    // The first byte is the highest: seven zeros and a 2 give 2. If a single byte 1 is left, zeros
    // follow it and the value is 2 to the power of 56.
    std::int64_t Wide() {
        std::int64_t value = 0;
        for (int i = 0; i < 8; ++i) value = (value << 8) | Next();
        return value;
    }

  private:
    const std::uint8_t* data;
    std::size_t size;
    // Never passes `size`, however often Next is called.
    std::size_t at = 0;
};

// The six integer types must stay ahead of the two floating ones, as AddSeries takes a choice
// below 6 for an integer. The HDF5 names are not constants but need the library open, so the table
// is filled on the first call.
hid_t TypeOf(unsigned choice) {
    static const hid_t kTypes[] = {H5T_STD_I8LE,  H5T_STD_I16BE, H5T_STD_I32LE,  H5T_STD_I64LE,
                                   H5T_STD_U32LE, H5T_STD_U64BE, H5T_IEEE_F32LE, H5T_IEEE_F64BE};
    return kTypes[choice % (sizeof kTypes / sizeof kTypes[0])];
}

// A dataset `name` of the bytes' type, rank, length and values; the length
// it got (its first dimension), or -1 for none.
std::int64_t AddSeries(hid_t file, const char* name, Bytes& bytes) {
    // 0 to 7 pick a number type, 8 a string and 9 no dataset.
    const unsigned kind = bytes.Below(9);
    if (kind == 9) return -1;
    const int rank = bytes.Below(7) == 0 ? 2 : 1;
    // Lengths up to a few thousand: the reader's blocks and a whole chunk
    // are the unit tests'.
    hsize_t dims[2] = {static_cast<hsize_t>(bytes.Next()) * 9 + bytes.Below(8), 2};
    const bool chunked = bytes.Below(1) == 0;
    // HDF5 allows a dimension without limit only in a chunked dataset; a null pointer fixes the
    // size at the current one.
    const hsize_t most[2] = {H5S_UNLIMITED, 2};
    HdfHandle space(H5Screate_simple(rank, dims, chunked ? most : nullptr), H5Sclose);
    HdfHandle layout(H5Pcreate(H5P_DATASET_CREATE), H5Pclose);
    // From 64 to 64 + 255 * 16 = 4144 rows, so a chunk may be larger than the whole series.
    const hsize_t chunk[2] = {64 + bytes.Below(255) * 16u, 2};
    if (chunked) H5Pset_chunk(layout.Get(), rank, chunk);
    HdfHandle set(H5Dcreate2(file, name, kind == 8 ? H5T_C_S1 : TypeOf(kind), space.Get(), H5P_DEFAULT,
                             layout.Get(), H5P_DEFAULT),
                  H5Dclose);
    if (!set.Valid()) return -1;
    // A string dataset stays unwritten, as HDF5 does not convert integers to strings; an empty one
    // has nothing to write.
    if (kind != 8 && dims[0] > 0) {
        std::vector<std::int64_t> values(dims[0] * (rank == 2 ? 2 : 1));
        for (std::int64_t& value : values) value = bytes.Wide();
        // The library converts to the file's type and clips what does not fit: 300 becomes 127 in
        // a signed byte.
        H5Dwrite(set.Get(), H5T_NATIVE_INT64, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data());
    }
    // A length, zero included, promises a readable series; -2 says that the dataset exists but has
    // a wrong type or rank. Callers test only the sign.
    return rank == 1 && kind < 6 ? static_cast<std::int64_t>(dims[0]) : -2;
}

void AddAttribute(hid_t file, const char* name, Bytes& bytes) {
    // 0 to 3 are numbers, 4 a true-or-false enumeration, 5 a string of variable length, 6 one of
    // fixed length, and 7 no attribute.
    const unsigned kind = bytes.Below(7);
    if (kind == 7) return;
    const hsize_t two = 2;
    // One choice in six makes an array of two where a single value is usual. The writes below
    // therefore supply two values each time, or the library would read past the buffer.
    HdfHandle space(bytes.Below(5) == 0 ? H5Screate_simple(1, &two, nullptr) : H5Screate(H5S_SCALAR),
                    H5Sclose);
    if (kind == 5 || kind == 6) {
        HdfHandle type(H5Tcopy(H5T_C_S1), H5Tclose);
        const std::size_t length = bytes.Below(40);
        if (kind == 5) {
            H5Tset_size(type.Get(), H5T_VARIABLE);
        } else {
            // HDF5 refuses a string size of zero.
            H5Tset_size(type.Get(), std::max<std::size_t>(1, length));
        }
        HdfHandle attribute(H5Acreate2(file, name, type.Get(), space.Get(), H5P_DEFAULT, H5P_DEFAULT),
                            H5Aclose);
        // A fixed string in an array of two takes twice its length from here, and the extra zero
        // ends a variable one: 40 characters need 81 bytes. The second fixed element stays all
        // zeros.
        std::vector<char> text(std::max<std::size_t>(1, length) * 2 + 1, '\0');
        for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>(bytes.Next());
        if (kind == 5) {
            // Variable strings are written through pointers and end at their first zero byte, so
            // the stored text may be shorter than `length`.
            const char* texts[2] = {text.data(), text.data()};
            H5Awrite(attribute.Get(), type.Get(), texts);
        } else {
            H5Awrite(attribute.Get(), type.Get(), text.data());
        }
        return;
    }
    if (kind == 4) {
        HdfHandle type(H5Tenum_create(H5T_NATIVE_INT8), H5Tclose);
        const std::int8_t no = 0;
        // TRUE may be anything from 1 to 101, so a reader cannot count on 1.
        const std::int8_t yes = static_cast<std::int8_t>(1 + bytes.Below(100));
        H5Tenum_insert(type.Get(), "FALSE", &no);
        H5Tenum_insert(type.Get(), "TRUE", &yes);
        HdfHandle attribute(H5Acreate2(file, name, type.Get(), space.Get(), H5P_DEFAULT, H5P_DEFAULT),
                            H5Aclose);
        const std::int8_t values[2] = {bytes.Below(1) ? yes : no, no};
        H5Awrite(attribute.Get(), type.Get(), values);
        return;
    }
    // Kinds 0 to 3 doubled, plus 0 or 1, reach all eight types of the table.
    HdfHandle attribute(
        H5Acreate2(file, name, TypeOf(kind * 2 + bytes.Below(1)), space.Get(), H5P_DEFAULT, H5P_DEFAULT),
        H5Aclose);
    // Braces are evaluated from left to right, so the first eight bytes are the first value.
    const std::int64_t values[2] = {bytes.Wide(), bytes.Wide()};
    H5Awrite(attribute.Get(), H5T_NATIVE_INT64, values);
}

// The process id keeps parallel processes apart, and the atomic counter the calls within one.
std::filesystem::path ScratchPath() {
    static std::atomic<unsigned> counter{0};
    return std::filesystem::temp_directory_path() /
           ("tz4870-record-fuzz-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".h5");
}

}  // namespace

// Returns a description of the first broken rule, or an empty string.
std::string RecordReaderFault(const std::uint8_t* data, std::size_t size) {
    SilenceHdfErrors();
    Bytes bytes(data, size);
    const std::filesystem::path path = ScratchPath();
    std::int64_t codes = -1;
    std::int64_t times = -1;
    {
        // The handle closes the file at the end of this block, before the reader opens it.
        HdfHandle file(H5Fcreate(path.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT), H5Fclose);
        if (!file.Valid()) return "the scratch file cannot be created";
        codes = AddSeries(file.Get(), "codes", bytes);
        times = AddSeries(file.Get(), "times_ns", bytes);
        // Attributes do not enter the expected result: whatever their types and values, they must
        // not get a record with usable codes refused for its form.
        for (const char* name : {"part", "bits", "ref_voltage", "span", "serial", "start_utc", "period_ms",
                                 "announced", "complete", "version"}) {
            AddAttribute(file.Get(), name, bytes);
        }
    }
    std::string fault;
    try {
        const HdfRecordReader record(path);
        if (codes < 0) {
            // The reader accepted the file, so this is a fault although nothing was thrown.
            fault = "a file without integer codes of one dimension is read as a record";
        } else if (record.Count() != (times >= 0 ? std::min(codes, times) : codes)) {
            // 500 codes with 300 times count as 300. Times of a wrong type or rank are negative
            // here and count as absent, so the record then has all its codes.
            fault = "the count is not the shorter of the codes and their times";
        } else if (record.HasTimes() != (times >= 0)) {
            fault = "the record has times where it has none, or none where it has";
        } else {
            std::vector<std::int32_t> all(static_cast<std::size_t>(record.Count()));
            record.ReadCodes(0, all);
            if (record.HasTimes()) {
                std::vector<std::int64_t> stamps(all.size());
                // The times have only to be readable; their values are not compared.
                record.ReadTimes(0, stamps);
            }
            const LoadedCodes loaded = LoadRecord(path, 100);
            const auto kept =
                static_cast<std::size_t>(std::min<std::int64_t>(loaded.capacity, record.Count()));
            // The sizes are compared first, because std::equal walks as many codes as were loaded
            // and would run past the end of `all` if there were more than `kept`.
            if (loaded.codes.size() != kept || !std::equal(loaded.codes.begin(), loaded.codes.end(),
                                                           all.end() - static_cast<std::ptrdiff_t>(kept))) {
                fault = "Load Data does not keep the record's last codes";
            }
        }
    } catch (const DataFileFormatError&) {
        // A refusal for the file's form is right only when there were no usable codes.
        if (codes >= 0) fault = "a record with integer codes of one dimension is refused";
    } catch (const DataFileError&) {
        // A file the library cannot read is an error with its reason: no fault.
    }
    // The reader went out of scope with the try block, so its hold on the file is over.
    std::filesystem::remove(path);
    // The library's free lists would otherwise grow run after run.
    H5garbage_collect();
    return fault;
}

}  // namespace tz4870
