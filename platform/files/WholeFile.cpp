#include "platform/files/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>

namespace tz4870 {

namespace {

// Unique among the threads and processes that may save beside each other.
std::filesystem::path TemporaryBeside(const std::filesystem::path& target) {
    static std::atomic<unsigned> counter{0};
    std::filesystem::path name = target;
    name.replace_filename("." + target.filename().string() + "." + std::to_string(::getpid()) + "." +
                          std::to_string(counter++) + ".tmp");
    return name;
}

}  // namespace

WholeFile::WholeFile(std::filesystem::path target) : target(std::move(target)) {
    std::error_code ignored;
    // Through a link, the file it names is replaced, not the link.
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(this->target, ignored))) {
        const auto resolved = std::filesystem::weakly_canonical(this->target, ignored);
        if (!ignored) this->target = resolved;
    }
    struct stat existing {};
    const bool exists = ::stat(this->target.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode) && !S_ISDIR(existing.st_mode)) {
        // A device or a pipe cannot be replaced by a rename (and must not
        // be): it is written in place, and never waited on for a reader.
        descriptor = ::open(this->target.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
        if (descriptor < 0) {
            Fail(errno);
            return;
        }
        ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
        created = true;
        return;
    }
    temporary = TemporaryBeside(this->target);
    // 0666 less the umask, as any newly created file; a replaced file keeps
    // its permissions.
    descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        const int number = errno;
        temporary.clear();
        Fail(number);
        return;
    }
    created = true;
    if (exists && S_ISREG(existing.st_mode)) ::fchmod(descriptor, existing.st_mode & 07777);
}

WholeFile::~WholeFile() {
    Discard();
}

bool WholeFile::Write(std::string_view bytes) {
    while (!bytes.empty() && descriptor >= 0) {
        const ssize_t n = ::write(descriptor, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            Fail(n < 0 ? errno : ENOSPC);
            break;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return descriptor >= 0;
}

bool WholeFile::Commit() {
    if (descriptor < 0) return false;
    // A device written in place has nothing to flush for a rename.
    if (!temporary.empty() && ::fsync(descriptor) != 0) {
        Fail(errno);
        return false;
    }
    const int closing = descriptor;
    descriptor = -1;
    if (::close(closing) != 0) {
        Fail(errno);
        return false;
    }
    if (temporary.empty()) return true;  // written in place
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        Fail(errno);
        return false;
    }
    temporary.clear();
    return true;
}

void WholeFile::Fail(int number) {
    if (error.empty()) {
        errorNumber = number;
        error = std::error_code(number, std::generic_category()).message();
    }
    Discard();
}

void WholeFile::Discard() {
    if (descriptor >= 0) ::close(descriptor);
    descriptor = -1;
    if (!temporary.empty()) ::unlink(temporary.c_str());
    temporary.clear();
}

std::string WriteWholeFile(const std::filesystem::path& target, std::string_view bytes) {
    WholeFile file(target);
    if (file.Write(bytes) && file.Commit()) return {};
    return file.Error();
}

}  // namespace tz4870
