/*
 * Stores a record's description as attributes of one value each and reads it back leniently.
 * Writing pairs a type in the file with one in memory and passes library results through CheckHdf,
 * so a failed call throws. Reading goes through OpenSingle, then tests the stored type before
 * asking for a conversion; a failure there gives an empty optional, which ReadRecordAttributes
 * turns into a default. WriteBoolAttribute differs in that it sets an attribute already open,
 * which single-writer mode still allows.
 */
#include "datafiles/HdfAttributes.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "datafiles/HdfHandle.h"

namespace tz4870 {

namespace {

// The verb in CheckHdf's message, as in: Cannot write "<path>": <reason>.
constexpr const char* kAction = "write";
// A fixed-length string attribute longer than this is not ours to read.
constexpr std::size_t kLongestText = 4096;

// HDF5 matches enum members by name when it converts, so these two names are part of the file
// format. The caller owns the type returned.
HdfHandle BoolType(const std::filesystem::path& path) {
    HdfHandle type(CheckHdf(H5Tenum_create(H5T_NATIVE_INT8), kAction, path), H5Tclose);
    const std::int8_t no = 0;
    const std::int8_t yes = 1;
    CheckHdf(H5Tenum_insert(type.Get(), "FALSE", &no), kAction, path);
    CheckHdf(H5Tenum_insert(type.Get(), "TRUE", &yes), kAction, path);
    return type;
}

// The predefined H5T_C_S1 cannot be changed, hence the copy. With a variable size, one element in
// memory is a pointer to the characters, not the characters themselves.
HdfHandle TextType(const std::filesystem::path& path) {
    HdfHandle type(CheckHdf(H5Tcopy(H5T_C_S1), kAction, path), H5Tclose);
    CheckHdf(H5Tset_size(type.Get(), H5T_VARIABLE), kAction, path);
    CheckHdf(H5Tset_cset(type.Get(), H5T_CSET_UTF8), kAction, path);
    return type;
}

// Creates the attribute, so a name already present is a failure. `value` must be laid out as
// memoryType says; the library converts it to fileType.
void Write(hid_t file, const char* name, hid_t fileType, hid_t memoryType, const void* value,
           const std::filesystem::path& path) {
    const HdfHandle space(CheckHdf(H5Screate(H5S_SCALAR), kAction, path), H5Sclose);
    const HdfHandle attribute(
        CheckHdf(H5Acreate2(file, name, fileType, space.Get(), H5P_DEFAULT, H5P_DEFAULT), kAction, path),
        H5Aclose);
    CheckHdf(H5Awrite(attribute.Get(), memoryType, value), kAction, path);
}

// The library is given the address of the pointer, as a variable-length type requires. The text
// ends at its first NUL.
void WriteText(hid_t file, const char* name, const std::string& value, const std::filesystem::path& path) {
    const HdfHandle type = TextType(path);
    const char* text = value.c_str();
    Write(file, name, type.Get(), type.Get(), &text, path);
}

// The attribute `name` when it exists and holds one value.
std::optional<HdfHandle> OpenSingle(hid_t file, const char* name) {
    // Zero means absent and a negative result a failed call; both count as no attribute.
    if (H5Aexists(file, name) <= 0) return std::nullopt;
    HdfHandle attribute(H5Aopen(file, name, H5P_DEFAULT), H5Aclose);
    if (!attribute.Valid()) return std::nullopt;
    const HdfHandle space(H5Aget_space(attribute.Get()), H5Sclose);
    // The readers below provide room for one element, so an array must be turned away before
    // H5Aread fills their buffers. A one-element array passes as a scalar does.
    if (!space.Valid() || H5Sget_simple_extent_npoints(space.Get()) != 1) return std::nullopt;
    return attribute;
}

// A type that cannot be opened gives H5T_NO_CLASS, which ReadNumber refuses like any other class
// that is not numeric.
H5T_class_t ClassOf(hid_t attribute) {
    const HdfHandle type(H5Aget_type(attribute), H5Tclose);
    return type.Valid() ? H5Tget_class(type.Get()) : H5T_NO_CLASS;
}

// memoryType must describe Number exactly, since H5Aread writes that many bytes into `value`. The
// stored width and byte order may differ: a big-endian 16-bit 12 still reads as an int32 of 12.
template <typename Number>
std::optional<Number> ReadNumber(hid_t file, const char* name, hid_t memoryType) {
    const auto attribute = OpenSingle(file, name);
    if (!attribute) return std::nullopt;
    const H5T_class_t kind = ClassOf(attribute->Get());
    if (kind != H5T_INTEGER && kind != H5T_FLOAT) return std::nullopt;
    Number value{};
    if (H5Aread(attribute->Get(), memoryType, &value) < 0) return std::nullopt;
    return value;
}

// Takes an integer, where any value but zero is true, or an enum, which is judged by its stored
// bytes and not by its member names.
std::optional<bool> ReadBool(hid_t file, const char* name) {
    const auto attribute = OpenSingle(file, name);
    if (!attribute) return std::nullopt;
    const HdfHandle type(H5Aget_type(attribute->Get()), H5Tclose);
    if (!type.Valid()) return std::nullopt;
    const H5T_class_t kind = H5Tget_class(type.Get());
    if (kind == H5T_INTEGER) {
        const auto value = ReadNumber<std::int64_t>(file, name, H5T_NATIVE_INT64);
        return value ? std::optional<bool>(*value != 0) : std::nullopt;
    }
    if (kind != H5T_ENUM) return std::nullopt;
    // Read as stored: an enum converts only to an enum of the same names.
    const HdfHandle native(H5Tget_native_type(type.Get(), H5T_DIR_ASCEND), H5Tclose);
    // The value is read into a buffer of eight bytes, so a wider enum is refused first.
    if (!native.Valid() || H5Tget_size(native.Get()) > sizeof(std::int64_t)) return std::nullopt;
    unsigned char bytes[sizeof(std::int64_t)] = {};
    if (H5Aread(attribute->Get(), native.Get(), bytes) < 0) return std::nullopt;
    // Looking at all eight bytes makes the width and byte order irrelevant: an 8-bit 1 fills the
    // first byte, leaves seven zeros and gives true.
    for (const unsigned char byte : bytes) {
        if (byte != 0) return true;
    }
    return false;
}

// Handles both ways HDF5 stores strings: variable length, where the library allocates the text,
// and fixed length, where the text is read into a buffer of the stored size.
std::optional<std::string> ReadText(hid_t file, const char* name) {
    const auto attribute = OpenSingle(file, name);
    if (!attribute) return std::nullopt;
    const HdfHandle type(H5Aget_type(attribute->Get()), H5Tclose);
    if (!type.Valid() || H5Tget_class(type.Get()) != H5T_STRING) return std::nullopt;
    if (H5Tis_variable_str(type.Get()) > 0) {
        // The memory type takes over the stored character set, so the read asks for no conversion
        // between ASCII and UTF-8.
        const HdfHandle memory(H5Tcopy(H5T_C_S1), H5Tclose);
        if (!memory.Valid() || H5Tset_size(memory.Get(), H5T_VARIABLE) < 0 ||
            H5Tset_cset(memory.Get(), H5Tget_cset(type.Get())) < 0) {
            return std::nullopt;
        }
        char* text = nullptr;
        if (H5Aread(attribute->Get(), memory.Get(), &text) < 0 || text == nullptr) return std::nullopt;
        // Longer text is cut at kLongestText bytes here, while a fixed-length string over that
        // size is refused below. The copy is made before the library's buffer is freed.
        std::string value(text, strnlen(text, kLongestText));
        H5free_memory(text);
        return value;
    }
    const std::size_t size = H5Tget_size(type.Get());
    if (size == 0 || size > kLongestText) return std::nullopt;
    const HdfHandle memory(H5Tcopy(type.Get()), H5Tclose);
    std::vector<char> text(size + 1, '\0');
    if (!memory.Valid() || H5Aread(attribute->Get(), memory.Get(), text.data()) < 0) return std::nullopt;
    // A fixed-length string may fill its size with no NUL, so the search stops at `size`. Eight
    // bytes holding ABC and five NULs give ABC.
    return std::string(text.data(), strnlen(text.data(), size));
}

}  // namespace

void WriteBoolAttribute(hid_t attribute, bool value, const std::filesystem::path& path) {
    const HdfHandle type = BoolType(path);
    const std::int8_t stored = value ? 1 : 0;
    CheckHdf(H5Awrite(attribute, type.Get(), &stored), kAction, path);
}

// The file types are little-endian whatever the machine, and the native memory types let the
// library convert. A throw partway leaves the attributes already written.
void WriteRecordAttributes(hid_t file, const RecordInfo& info, const std::filesystem::path& path) {
    WriteText(file, "part", info.part, path);
    Write(file, "bits", H5T_STD_I32LE, H5T_NATIVE_INT32, &info.bits, path);
    Write(file, "ref_voltage", H5T_IEEE_F64LE, H5T_NATIVE_DOUBLE, &info.refVoltage, path);
    Write(file, "span", H5T_IEEE_F64LE, H5T_NATIVE_DOUBLE, &info.span, path);
    WriteText(file, "serial", info.serial, path);
    WriteText(file, "start_utc", info.startUtc, path);
    Write(file, "period_ms", H5T_STD_I32LE, H5T_NATIVE_INT32, &info.periodMs, path);
    Write(file, "announced", H5T_STD_I64LE, H5T_NATIVE_INT64, &info.announced, path);
    const HdfHandle boolType = BoolType(path);
    // The enum is one byte wide, so the flag is copied into an int8 instead of passing the address
    // of a bool.
    const std::int8_t complete = info.complete ? 1 : 0;
    Write(file, "complete", boolType.Get(), boolType.Get(), &complete, path);
    WriteText(file, "version", info.version, path);
}

// Failed reads may leave entries on the HDF5 error stack, which the caller has to clear. A record
// without `complete` counts as unfinished.
RecordInfo ReadRecordAttributes(hid_t file) {
    RecordInfo info;
    info.part = ReadText(file, "part").value_or("");
    info.bits = ReadNumber<std::int32_t>(file, "bits", H5T_NATIVE_INT32).value_or(info.bits);
    info.refVoltage = ReadNumber<double>(file, "ref_voltage", H5T_NATIVE_DOUBLE).value_or(info.refVoltage);
    info.span = ReadNumber<double>(file, "span", H5T_NATIVE_DOUBLE).value_or(info.span);
    info.serial = ReadText(file, "serial").value_or("");
    info.startUtc = ReadText(file, "start_utc").value_or("");
    info.periodMs = ReadNumber<std::int32_t>(file, "period_ms", H5T_NATIVE_INT32).value_or(0);
    info.announced = ReadNumber<std::int64_t>(file, "announced", H5T_NATIVE_INT64).value_or(0);
    info.complete = ReadBool(file, "complete").value_or(false);
    info.version = ReadText(file, "version").value_or("");
    return info;
}

}  // namespace tz4870
