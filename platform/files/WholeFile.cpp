#include "platform/files/WholeFile.h"

#include "platform/files/TemporaryFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <limits.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <system_error>

namespace tz4870 {

namespace {

// Unique among the threads and processes that may save beside each other,
// and within the folder's limit on a name whenever the target's name is: a
// long name is shortened in the temporary's name, never refused for it.
std::filesystem::path TemporaryBeside(const std::filesystem::path& target) {
    static std::atomic<unsigned> counter{0};
    const std::string tag = "." + std::to_string(::getpid()) + "." + std::to_string(counter++) + ".tmp";
    std::string stem = target.filename().string();
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    if (limit <= 0) limit = NAME_MAX;
    const std::size_t room = static_cast<std::size_t>(limit) - std::min<std::size_t>(limit, tag.size() + 1);
    if (stem.size() > room) {
        stem.resize(room);
        // Not in the middle of a UTF-8 character, for whoever lists the folder.
        while (!stem.empty() && (static_cast<unsigned char>(stem.back()) & 0xC0) == 0x80) stem.pop_back();
        if (!stem.empty() && static_cast<unsigned char>(stem.back()) >= 0xC0) stem.pop_back();
    }
    std::filesystem::path name = target;
    name.replace_filename("." + stem + tag);
    return name;
}

}  // namespace

WholeFile::WholeFile(std::filesystem::path target) : target(std::move(target)) {
    std::error_code ignored;
    // Through a link, the file it names is replaced (or created, when it is
    // missing), never the link: the rule of every output, the log's too,
    // which opens its file through the link.
    for (int hops = 0; hops < 40 && std::filesystem::is_symlink(std::filesystem::symlink_status(this->target, ignored));
         ++hops) {
        const std::filesystem::path named = std::filesystem::read_symlink(this->target, ignored);
        if (ignored) break;
        this->target = named.is_absolute() ? named : this->target.parent_path() / named;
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
    listed = TemporaryFiles::Add(temporary.string());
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
    TemporaryFiles::Remove(listed);
    listed = -1;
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
    TemporaryFiles::Remove(listed);
    listed = -1;
    temporary.clear();
}

std::string WriteWholeFile(const std::filesystem::path& target, std::string_view bytes) {
    WholeFile file(target);
    if (file.Write(bytes) && file.Commit()) return {};
    return file.Error();
}

}  // namespace tz4870
