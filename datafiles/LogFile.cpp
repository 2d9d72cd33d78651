#include "datafiles/LogFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string>

#include "datafiles/DataFileError.h"
#include "datafiles/HeldFileCheck.h"

namespace tz4870 {

LogFile::LogFile(std::filesystem::path logPath, const DataFileHeader& header) : path(std::move(logPath)) {
    // Appending: a batch written just as another program truncates the file
    // goes to its new end, not after a hole of zero bytes, and the next
    // batch's check of the size sees what happened.
    descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0666);
    if (descriptor < 0) throw DataFileError::FromErrno("create", path, errno);
    try {
        Write(header.Format(), "create");
    } catch (...) {
        // Without its header the file is no data file and loads as nothing:
        // a run that cannot start leaves none behind (unless the name has
        // meanwhile gone to another file, which is not ours to remove).
        struct stat held {};
        struct stat named {};
        // Only a regular file is ours to take back: a device such as a
        // full one must stay, whoever runs the program.
        if (::fstat(descriptor, &held) == 0 && S_ISREG(held.st_mode) && ::stat(path.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            ::unlink(path.c_str());
        }
        ::close(descriptor);
        throw;
    }
}

LogFile::~LogFile() {
    ::close(descriptor);
}

void LogFile::AppendCodes(std::span<const std::int32_t> codes, bool end) {
    CheckStillAtPath();
    std::string text;
    text.reserve(codes.size() * 13 + 5);
    for (const std::int32_t code : codes) {
        char digits[12];
        text.append(digits, std::to_chars(digits, digits + sizeof digits, code).ptr);
        text += "\r\n";
    }
    if (end) text += "END\r\n";
    Write(text, "write");
}

void LogFile::CheckStillAtPath() const {
    CheckPathNamesHeldFile(path, descriptor);
    struct stat held {};
    if (::fstat(descriptor, &held) != 0) throw DataFileError::FromErrno("write", path, errno);
    // Another program's write or truncation would leave our next batch
    // at a stale offset: after a hole of zero bytes, or inside its text.
    if (held.st_size != size) {
        throw DataFileError("Cannot write \"" + path.string() + "\": the file was " +
                                (held.st_size < size ? "truncated" : "written to by another program") +
                                " during the run (" + std::to_string(held.st_size) +
                                " bytes where the run had written " + std::to_string(size) + ")",
                            path);
    }
}

void LogFile::Write(const std::string& text, const char* action) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(descriptor, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            // A batch cut short would leave part of a code, which a reader
            // would take for a whole sample.
            if (::ftruncate(descriptor, size) == 0) ::lseek(descriptor, size, SEEK_SET);
            throw DataFileError::FromErrno(action, path, error);
        }
        done += static_cast<std::size_t>(n);
    }
    size += static_cast<off_t>(done);
}

}  // namespace tz4870
