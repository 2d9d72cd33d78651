#include "datafiles/DataFileSkim.h"

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "datafiles/DataFileFormatError.h"

namespace tz4870 {

namespace {

constexpr std::int32_t kMostSamples = 30000;

// Where the code lines start and how many of them count: the scan of the
// bytes after the header for line ends, with the forward reader's rules.
class LineScan {
  public:
    LineScan(std::int64_t start, std::int32_t announced) : lineStart(start), announced(announced) {
        starts.resize(static_cast<std::size_t>(kMostSamples));
    }

    // The bytes at [offset, offset + size). False once no more are needed.
    bool Feed(const char* data, std::size_t size, std::int64_t offset) {
        std::size_t i = 0;
        while (i < size) {
            const std::size_t end = NextLineFeed(data, i, size);
            if (end == size) {
                Take(data + i, size - i);
                return true;
            }
            bool isEnd = false;
            if (lineLength == 0) {
                // The whole line lies in this block: no need to gather it.
                const std::size_t length = end - i;
                isEnd = (length == 3 && std::memcmp(data + i, "END", 3) == 0) ||
                        (length == 4 && std::memcmp(data + i, "END\r", 4) == 0);
            } else {
                Take(data + i, end - i);
                isEnd = IsEnd();
            }
            if (!EndLine(isEnd, offset + static_cast<std::int64_t>(end) + 1)) return false;
            i = end + 1;
        }
        return true;
    }

    // The end of the input: a last line without its line feed still counts.
    void Finish(std::int64_t offset) {
        if (!done && lineLength > 0) EndLine(IsEnd(), offset);
        done = true;
    }

    std::int32_t Read() const { return read; }
    // The offset of code line `index` (0 for the first), one of the last
    // kMostSamples counted.
    std::int64_t StartOf(std::int32_t index) const {
        return starts[static_cast<std::size_t>(index % kMostSamples)];
    }
    // Just past the last line counted (its line feed included).
    std::int64_t EndOfRead() const { return endOfRead; }

  private:
    void Take(const char* bytes, std::size_t count) {
        const std::size_t had = static_cast<std::size_t>(std::min<std::int64_t>(lineLength, 4));
        for (std::size_t k = 0; k < count && had + k < 4; ++k) head[had + k] = bytes[k];
        lineLength += static_cast<std::int64_t>(count);
    }

    bool IsEnd() const {
        return (lineLength == 3 && std::memcmp(head, "END", 3) == 0) ||
               (lineLength == 4 && std::memcmp(head, "END\r", 4) == 0);
    }

    // The line feed at or after `from`, or `size`. Code lines are short: a
    // plain loop finds their ends sooner than a library search would start.
    static std::size_t NextLineFeed(const char* data, std::size_t from, std::size_t size) {
        const std::size_t quick = std::min(size, from + 32);
        for (std::size_t k = from; k < quick; ++k) {
            if (data[k] == '\n') return k;
        }
        if (quick == size) return size;
        const void* found = std::memchr(data + quick, '\n', size - quick);
        return found ? static_cast<std::size_t>(static_cast<const char*>(found) - data) : size;
    }

    // A line (an END line or not) has ended just before `next`; false when
    // reading stops.
    bool EndLine(bool isEnd, std::int64_t next) {
        if (done) return false;
        if (read >= announced || isEnd) {
            done = true;
            return false;
        }
        starts[static_cast<std::size_t>(read % kMostSamples)] = lineStart;
        ++read;
        endOfRead = next;
        lineStart = next;
        lineLength = 0;
        if (read >= announced) done = true;
        return !done;
    }

    std::vector<std::int64_t> starts;
    std::int64_t lineStart;
    std::int64_t lineLength = 0;
    std::int64_t endOfRead = 0;
    char head[4] = {};
    std::int32_t announced;
    std::int32_t read = 0;
    bool done = false;
};

// The forward read of the code lines from `codesStart`.
LoadedCodes ForwardFrom(std::istream& in, std::int64_t codesStart, const DataFileHead& head,
                        std::int32_t capacity) {
    in.clear();
    in.seekg(codesStart);
    return LoadCodeLines(in, head, capacity);
}

}  // namespace

LoadedCodes LoadDataFileSkimming(std::istream& in, const std::filesystem::path& path, std::int32_t capacity,
                                 std::size_t blockBytes, bool* readForward) {
    bool ignored = false;
    bool& forward = readForward != nullptr ? *readForward : ignored;
    forward = true;
    std::string line;
    const DataFileHead head = ReadDataFileHead(in, path);
    LoadedCodes loaded;
    LoadedCounts& counts = loaded.counts;
    counts.announced = head.announced;
    counts.limits = head.limits;

    in.clear(in.rdstate() & ~std::ios::eofbit);
    const std::int64_t codesStart = static_cast<std::int64_t>(in.tellg());
    if (codesStart < 0) {
        // Not a stream that can be positioned: read on from here.
        in.clear();
        return LoadCodeLines(in, head, capacity);
    }
    LineScan scan(codesStart, counts.announced);
    if (counts.announced > 0) {
        std::vector<char> block(std::max<std::size_t>(blockBytes, 1));
        std::int64_t offset = codesStart;
        for (;;) {
            in.read(block.data(), static_cast<std::streamsize>(block.size()));
            const std::size_t got = static_cast<std::size_t>(in.gcount());
            if (!scan.Feed(block.data(), got, offset)) break;
            offset += static_cast<std::int64_t>(got);
            if (got < block.size()) {
                scan.Finish(offset);
                break;
            }
        }
    }
    counts.read = scan.Read();

    // The lines that reach the window, read back in one piece and parsed as
    // the forward reader parses them.
    loaded.capacity = LoadedCapacity(capacity, counts.read);
    const std::int32_t kept = std::min(counts.read, loaded.capacity);
    std::vector<std::int32_t>& codes = loaded.codes;
    if (kept > 0) {
        const std::int64_t from = scan.StartOf(counts.read - kept);
        const std::int64_t size = scan.EndOfRead() - from;
        if (size > kMostKeptBytes) return ForwardFrom(in, codesStart, head, capacity);
        std::string bytes(static_cast<std::size_t>(size), '\0');
        in.clear();
        in.seekg(from);
        in.read(bytes.data(), static_cast<std::streamsize>(size));
        if (in.gcount() != size) return ForwardFrom(in, codesStart, head, capacity);
        std::istringstream keptLines(std::move(bytes));
        codes.reserve(static_cast<std::size_t>(kept));
        while (ReadDataFileLine(keptLines, line)) {
            if (line == "END") return ForwardFrom(in, codesStart, head, capacity);
            const CodeLine code = CodeLine::Read(line, head.limits);
            codes.push_back(code.code);
            counts.notNumbers += !code.number;
            counts.outOfRange += !code.inRange;
        }
        if (codes.size() != static_cast<std::size_t>(kept))
            return ForwardFrom(in, codesStart, head, capacity);
    }
    forward = false;
    return loaded;
}

}  // namespace tz4870
