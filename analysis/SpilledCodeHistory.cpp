/*
 * Keeps the latest codes in a ring and, once the run outgrows it, the whole run in a temporary
 * file as well. Keep decides when the file begins; from then on each block goes to both, so a
 * code's place in the file is its index times 4. Read turns to the file only for codes older than
 * the ring's oldest. The descriptor `spill` doubles as the flag for that state.
 */
#include "analysis/SpilledCodeHistory.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "rules/RuleFailure.h"

namespace tz4870 {

SpilledCodeHistory::SpilledCodeHistory(std::size_t heldCodes, std::filesystem::path directory)
    : recent(heldCodes), directory(std::move(directory)) {}

SpilledCodeHistory::~SpilledCodeHistory() {
    // The file has no name left and its codes are wanted no more: there is
    // nothing a failed close could lose.
    if (spill >= 0) ::close(spill);
}

void SpilledCodeHistory::Keep(std::span<const std::int32_t> codes) {
    // Checked before the ring takes the block, while it still has the run's first code to copy.
    // With room for 8 and 6 kept, 3 more codes open the file, which receives the 6 and then the 3.
    if (!Spilled() && static_cast<std::size_t>(recent.Kept()) + codes.size() > recent.Size()) {
        OpenSpill();
        // Until now the ring held the whole run, from its start.
        Append(recent.FromStart());
    }
    if (Spilled()) Append(codes);
    recent.Keep(codes);
}

// The span returned may lie in readBuffer, which a later Read can overwrite or reallocate, so it
// must be used before the next call.
std::span<const std::int32_t> SpilledCodeHistory::Read(std::int64_t first, std::size_t count) {
    if (recent.HoldsInOnePiece(first, count)) return recent.Piece(first, count);
    readBuffer.resize(count);
    std::size_t done = 0;
    if (first < recent.Oldest()) {
        // With the ring's oldest code at 100, reading 30 codes from 90 takes 10 from the file and
        // the other 20 from the ring.
        const std::size_t fromFile = std::min(count, static_cast<std::size_t>(recent.Oldest() - first));
        auto* bytes = reinterpret_cast<char*>(readBuffer.data());
        const std::size_t wanted = fromFile * sizeof(std::int32_t);
        std::size_t got = 0;
        while (got < wanted) {
            // pread leaves the file position alone, so Append goes on writing at the end.
            const ssize_t n =
                ::pread(spill, bytes + got, wanted - got,
                        static_cast<off_t>(first * static_cast<std::int64_t>(sizeof(std::int32_t)) +
                                           static_cast<std::int64_t>(got)));
            if (n < 0 && errno == EINTR) continue;
            // A return of 0 is an early end of file and sets no errno, hence EIO.
            if (n <= 0) Fail("read", n < 0 ? errno : EIO);
            got += static_cast<std::size_t>(n);
        }
        done = fromFile;
    }
    for (; done < count; ++done) readBuffer[done] = recent.At(first + static_cast<std::int64_t>(done));
    return readBuffer;
}

void SpilledCodeHistory::OpenSpill() {
    if (directory.empty()) {
        const char* chosen = std::getenv("TMPDIR");
        directory = chosen && *chosen ? chosen : "/tmp";
    }
    spill = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // Only errors that can mean O_TMPFILE is unsupported lead to the fallback; others, such as a
    // missing folder, go straight to Fail.
    if (spill < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // A file system without nameless files: a named one, unlinked at once.
        std::string name = (directory / ".tz4870-history-XXXXXX").string();
        // mkostemp writes the chosen name into `name`, which unlink then needs.
        spill = ::mkostemp(name.data(), O_CLOEXEC);
        if (spill >= 0 && ::unlink(name.c_str()) != 0) {
            // close may change errno, so the reason unlink failed is saved for Fail.
            const int error = errno;
            ::close(spill);
            spill = -1;
            errno = error;
        }
    }
    if (spill < 0) Fail("make", errno);
}

void SpilledCodeHistory::Append(std::span<const std::int32_t> codes) {
    const auto* bytes = reinterpret_cast<const char*>(codes.data());
    const std::size_t wanted = codes.size_bytes();
    std::size_t written = 0;
    while (written < wanted) {
        // A write may take only part of the bytes, so the loop resumes after those accepted.
        const ssize_t n = ::write(spill, bytes + written, wanted - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) Fail("write", n < 0 ? errno : ENOSPC);
        written += static_cast<std::size_t>(n);
    }
}

void SpilledCodeHistory::Fail(const char* what, int error) const {
    throw RuleFailure(FailureKind::File, std::string("cannot ") + what +
                                             " the temporary copy of the record (4 bytes a code) in '" +
                                             directory.string() + "': " + std::strerror(error) +
                                             " (TMPDIR names the folder)");
}

}  // namespace tz4870
