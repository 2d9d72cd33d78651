#include "datafiles/HdfHandle.h"

#include <mutex>

#include "datafiles/DataFileError.h"

namespace tz4870 {

namespace {

// The deepest entry of the stack holds the system's reason ("No space left
// on device"), which the user can act on; a failed system call puts it in
// its description as "error message = '...'".
herr_t KeepDeepest(unsigned, const H5E_error2_t* entry, void* reason) {
    if (entry->desc == nullptr || entry->desc[0] == '\0') return 0;
    std::string text = entry->desc;
    static constexpr char kSystem[] = "error message = '";
    if (const auto start = text.find(kSystem); start != std::string::npos) {
        const auto from = start + sizeof kSystem - 1;
        text = text.substr(from, text.find('\'', from) - from);
    }
    *static_cast<std::string*>(reason) = text;
    return 0;
}

}  // namespace

HdfHandle& HdfHandle::operator=(HdfHandle&& other) noexcept {
    if (this != &other) {
        Reset();
        id = other.id;
        closer = other.closer;
        other.id = -1;
    }
    return *this;
}

bool HdfHandle::Reset() {
    if (id < 0) return true;
    const herr_t status = closer(id);
    id = -1;
    return status >= 0;
}

void SilenceHdfErrors() {
    static std::once_flag once;
    std::call_once(once, [] { H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr); });
}

void ThrowHdfError(const std::string& action, const std::filesystem::path& path) {
    std::string reason;
    H5Ewalk2(H5E_DEFAULT, H5E_WALK_DOWNWARD, KeepDeepest, &reason);
    H5Eclear2(H5E_DEFAULT);
    if (reason.empty()) reason = "HDF5 error";
    throw DataFileError("Cannot " + action + " \"" + path.string() + "\": " + reason, path);
}

hid_t CheckHdf(hid_t result, const char* action, const std::filesystem::path& path) {
    if (result < 0) ThrowHdfError(action, path);
    return result;
}

}  // namespace tz4870
