#include "datafiles/HeldFileCheck.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "datafiles/DataFileError.h"

namespace tz4870 {

namespace {

// What became of the run's file when its path names nothing: a move within
// its folder is found there by its inode, and no link left is a removal.
// Linking a second name and removing the first is the same to the file
// system as a rename, and is told as one.
std::string WhereItWent(const struct stat& held, const std::filesystem::path& path) {
    if (held.st_nlink == 0) return "removed";
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        struct stat entry {};
        if (::lstat(it->path().c_str(), &entry) == 0 && entry.st_dev == held.st_dev &&
            entry.st_ino == held.st_ino) {
            // Named as the log was: beside it, relative if it was.
            return "moved to \"" + (path.parent_path() / it->path().filename()).string() + "\"";
        }
    }
    return "moved out of its folder";
}

}  // namespace

void CheckPathNamesHeldFile(const std::filesystem::path& path, int descriptor) {
    struct stat held {};
    struct stat named {};
    if (::fstat(descriptor, &held) != 0) throw DataFileError::FromErrno("write", path, errno);
    if (::stat(path.c_str(), &named) != 0) {
        if (errno != ENOENT) throw DataFileError::FromErrno("write", path, errno);
        throw DataFileError("Cannot write \"" + path.string() + "\": the file was " +
                                WhereItWent(held, path) + " during the run",
                            path);
    }
    if (named.st_dev != held.st_dev || named.st_ino != held.st_ino) {
        throw DataFileError("Cannot write \"" + path.string() + "\": the file was replaced during the run",
                            path);
    }
}

}  // namespace tz4870
