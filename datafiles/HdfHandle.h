#pragma once

#include <hdf5.h>

#include <filesystem>
#include <string>

namespace tz4870 {

// One HDF5 identifier, closed with the call of its kind when the handle
// goes. A negative identifier is a failed call: Check turns it into the
// DataFileError of the library's reason.
class HdfHandle {
  public:
    using Closer = herr_t (*)(hid_t);

    HdfHandle() = default;
    HdfHandle(hid_t id, Closer closer) : id(id), closer(closer) {}
    ~HdfHandle() { Reset(); }
    HdfHandle(HdfHandle&& other) noexcept : id(other.id), closer(other.closer) { other.id = -1; }
    HdfHandle& operator=(HdfHandle&& other) noexcept;
    HdfHandle(const HdfHandle&) = delete;
    HdfHandle& operator=(const HdfHandle&) = delete;

    hid_t Get() const { return id; }
    bool Valid() const { return id >= 0; }
    // Closes it now; false when the close failed (a close can be the write
    // that meets a full disk).
    bool Reset();

  private:
    hid_t id = -1;
    Closer closer = nullptr;
};

// The library's messages go nowhere of their own: every failure becomes a
// DataFileError carrying the innermost reason. Safe to call many times.
void SilenceHdfErrors();

// "Cannot <action> "<path>": <the library's innermost reason>", from the
// error stack of the call that has just failed.
[[noreturn]] void ThrowHdfError(const std::string& action, const std::filesystem::path& path);

// `result` (an identifier or a status), or the DataFileError of its failure.
hid_t CheckHdf(hid_t result, const char* action, const std::filesystem::path& path);

}  // namespace tz4870
