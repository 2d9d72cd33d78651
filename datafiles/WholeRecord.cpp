/*
 * Writes a record under a temporary name and puts it in place with a rename. The writer pointer
 * doubles as the state: while it is set, the temporary file is unfinished and the destructor
 * removes it; Commit clears it before renaming. Calls on the writer go through Named, which turns
 * its errors into errors about the target.
 */
#include "datafiles/WholeRecord.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>

#include "datafiles/DataFileError.h"

namespace tz4870 {

namespace {

// Staying in the target's folder keeps the rename within one directory; the process id and counter
// keep simultaneous writers apart.
std::filesystem::path TemporaryBeside(const std::filesystem::path& target) {
    static std::atomic<unsigned> counter{0};
    std::filesystem::path name = target;
    name.replace_filename("." + target.filename().string() + "." + std::to_string(::getpid()) + "." +
                          std::to_string(counter++) + ".tmp");
    return name;
}

}  // namespace

// What fails is told of the target, which the user named, not of the
// temporary file.
template <typename Action>
auto WholeRecord::Named(const Action& action) -> decltype(action()) {
    try {
        return action();
    } catch (const DataFileError& error) {
        std::string message = error.what();
        const std::string temporaryName = temporary.string();
        if (const auto at = message.find(temporaryName); at != std::string::npos) {
            message.replace(at, temporaryName.size(), target.string());
        }
        throw DataFileError(message, target);
    }
}

// Members are initialised in declaration order, so `temporary` is built from the `target` member
// after the path has moved into it.
WholeRecord::WholeRecord(std::filesystem::path targetPath, const RecordInfo& info, bool withTimes)
    : target(std::move(targetPath)), temporary(TemporaryBeside(target)), complete(info.complete) {
    writer = Named([&] { return std::make_unique<HdfRecordWriter>(temporary, info, withTimes); });
}

WholeRecord::~WholeRecord() {
    if (!writer) return;
    // Closes the file before it is removed.
    writer.reset();
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
}

void WholeRecord::Append(std::span<const std::int32_t> codes, std::span<const std::int64_t> timesNs) {
    Named([&] { writer->Append(codes, timesNs, false); });
}

void WholeRecord::Commit() {
    // If this throws, the writer stays set and the destructor still removes the temporary file.
    Named([&] { writer->Finish(complete); });
    writer.reset();
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        // Saved first, since the removal below may change errno.
        const int error = errno;
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        throw DataFileError::FromErrno("write", target, error);
    }
}

}  // namespace tz4870
