#include "platform/files/StandardOutput.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace tz4870 {

namespace {

// Held text goes out once this much is waiting (and a whole line is there).
constexpr std::size_t kFileBatch = 64 * 1024;
constexpr std::size_t kPipeBatch = PIPE_BUF;

// The signals a program ends by from outside; held back while a write to a
// regular file is under way, so that none stops it after part of a line.
sigset_t EndingSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&signals, signal);
    return signals;
}

StandardOutput* installed = nullptr;

}  // namespace

StandardOutput::StandardOutput(int fd) : fd(fd) {
    struct stat status {};
    if (::fstat(fd, &status) == 0) regular = S_ISREG(status.st_mode);
    terminal = ::isatty(fd) == 1;
}

std::string StandardOutput::Close() {
    if (!closed) {
        WriteHeld(true);
        closed = true;
        // A file system that writes on close (NFS, a FUSE mount) reports
        // its failure only here.
        if (::close(fd) != 0 && errno != EINTR) Fail(errno);
    }
    return Failure();
}

std::string StandardOutput::Failure() const {
    return error == 0 ? std::string() : std::strerror(error);
}

StandardOutput::int_type StandardOutput::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char character = traits_type::to_char_type(c);
    return xsputn(&character, 1) == 1 ? c : traits_type::eof();
}

std::streamsize StandardOutput::xsputn(const char* text, std::streamsize count) {
    if (error != 0 || closed) return 0;
    // Only the new text is searched: a line of megabytes (a JSON object)
    // comes in many small pieces.
    if (const void* lineEnd = ::memrchr(text, '\n', static_cast<std::size_t>(count))) {
        wholeLines = held.size() + static_cast<std::size_t>(static_cast<const char*>(lineEnd) - text) + 1;
    }
    held.append(text, static_cast<std::size_t>(count));
    const std::size_t batch = terminal ? 1 : regular ? kFileBatch : kPipeBatch;
    if (held.size() >= batch && !WriteHeld(false)) return 0;
    return count;
}

int StandardOutput::sync() {
    return WriteHeld(true) ? 0 : -1;
}

bool StandardOutput::WriteHeld(bool all) {
    if (error != 0) return false;
    const std::size_t end = all ? held.size() : wholeLines;
    if (end == 0) return true;
    const bool written = WriteWhole(held.data(), end);
    held.erase(0, end);
    wholeLines = 0;
    return written;
}

bool StandardOutput::WriteWhole(const char* data, std::size_t size) {
    if (data == nullptr || size == 0) return true;
    if (regular) return WriteRegular(data, size);
    while (size > 0) {
        // A pipe takes a write of at most PIPE_BUF bytes whole or not at
        // all, so pieces that end on a line end never leave a cut line for
        // the reader, whatever signal comes.
        std::size_t piece = size;
        if (piece > kPipeBatch) {
            const void* last = ::memrchr(data, '\n', kPipeBatch);
            const void* first = last ? nullptr : std::memchr(data, '\n', size);
            piece = last    ? static_cast<const char*>(last) - data + 1
                    : first ? static_cast<const char*>(first) - data + 1
                            : size;
        }
        const ssize_t written = ::write(fd, data, piece);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return Fail(errno);
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool StandardOutput::WriteRegular(const char* data, std::size_t size) {
    const sigset_t ending = EndingSignals();
    sigset_t previous;
    ::pthread_sigmask(SIG_BLOCK, &ending, &previous);
    // Where this batch begins, so that the cut line of a batch written in
    // part (a full disk, a file size limit) can be taken back.
    struct stat status {};
    const bool appending = (::fcntl(fd, F_GETFL) & O_APPEND) != 0;
    const off_t start = appending ? (::fstat(fd, &status) == 0 ? status.st_size : -1) : ::lseek(fd, 0, SEEK_CUR);
    std::size_t done = 0;
    int failure = 0;
    while (done < size) {
        const ssize_t written = ::write(fd, data + done, size - done);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) {
            failure = errno;
            break;
        }
        done += static_cast<std::size_t>(written);
    }
    if (failure != 0 && done > 0 && start >= 0) {
        const void* lastLineEnd = ::memrchr(data, '\n', done);
        const off_t whole = start + (lastLineEnd ? static_cast<const char*>(lastLineEnd) - data + 1 : 0);
        if (::ftruncate(fd, whole) == 0 && !appending) ::lseek(fd, whole, SEEK_SET);
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return failure == 0 || Fail(failure);
}

bool StandardOutput::Fail(int failure) {
    if (error == 0) error = failure;
    held.clear();
    wholeLines = 0;
    return false;
}

StandardOutput& CheckStandardOutput() {
    // Never destroyed: std::cout is flushed at exit, after every local.
    static StandardOutput* output = new StandardOutput(STDOUT_FILENO);
    installed = output;
    std::cout.rdbuf(output);
    // A program that ends by exit() still puts out what it holds.
    std::atexit([] { installed->pubsync(); });
    return *output;
}

bool FinishStandardOutput(const std::string& program) {
    std::string failure;
    if (installed) {
        std::cout.flush();
        failure = installed->Close();
    } else {
        const bool failed = std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
        const int reason = errno != 0 ? errno : EIO;
        if (failed) {
            failure = std::strerror(reason);
        } else if (std::fclose(stdout) != 0) {
            failure = std::strerror(errno);
        }
    }
    if (failure.empty()) return true;
    std::cerr << program << ": cannot write standard output: " << failure << '\n';
    return false;
}

}  // namespace tz4870
