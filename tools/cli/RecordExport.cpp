/*
 * Converts one or several data files into a single HDF5 record or text log. A Source gives both
 * kinds of input the same face, Sources joins them in order, and WriteRecord or WriteText pulls
 * the codes through a visitor block by block, so that a long record is not held in memory whole.
 * Both writers commit their output as the last step. ExportRecord picks the writer from the
 * output's name and turns the data file exceptions into messages and an exit status.
 */
#include "tools/cli/RecordExport.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "analysis/DataFileCodes.h"
#include "datafiles/DataFileError.h"
#include "datafiles/DataFileFormatError.h"
#include "datafiles/HdfRecordReader.h"
#include "datafiles/RecordInfo.h"
#include "datafiles/RecordSet.h"
#include "datafiles/RecordWriter.h"
#include "datafiles/WholeRecord.h"
#include "platform/files/WholeFile.h"
#include "rules/RequestRules.h"
#include "session/CaptureSession.h"
#include "tools/cli/CliDriver.h"

namespace tz4870 {

namespace {

// Codes per read of an HDF5 record: 256 KB of codes and, where there are times, 512 KB of times.
constexpr std::int64_t kBlock = 65536;

// The source as one kind of reader over both: its board and run, its
// count, and its codes (with times where it has them) in blocks.
class Source {
  public:
    // An HDF5 record tells its count itself, while a text file is read through once here just to
    // count its codes and again in Read.
    explicit Source(const std::string& input) : path(input) {
        if (IsHdfRecordPath(path)) {
            record.emplace(path);
            info = record->Info();
            count = record->Count();
            return;
        }
        const Recording header = Recording::FromHeader(path);
        info.part = ToFileText(header.board.partName);
        info.bits = header.board.resolutionBits;
        info.refVoltage = header.refVoltage;
        info.span = header.board.spanFactor;
        // The count first: a text file's header announces what a log meant
        // to hold, not what it holds.
        const DataFileCodeCount counted = ReadDataFileCodes(path, [](std::span<const std::int32_t>) {});
        // A log that announced 1000 codes and holds 800 keeps announced at 1000, gets a count of
        // 800 and is not complete.
        info.announced = counted.announced;
        info.complete = counted.present == counted.announced;
        count = counted.present;
    }

    bool HasTimes() const { return record && record->HasTimes(); }

    // Calls visit with each block in order. The stamps are either as many as the codes or none.
    // Both spans point into buffers that the next block overwrites, so a visitor must copy what it
    // wants to keep.
    template <typename Visit>
    void Read(const Visit& visit) const {
        if (!record) {
            ReadDataFileCodes(path, [&](std::span<const std::int32_t> block) { visit(block, {}); });
            return;
        }
        std::vector<std::int32_t> codes(kBlock);
        std::vector<std::int64_t> times(HasTimes() ? kBlock : 0);
        // The last block is cut to what is left: 150000 codes come as 65536, 65536 and 18928. An
        // empty record gives no call of visit.
        for (std::int64_t first = 0; first < count; first += kBlock) {
            const auto n = static_cast<std::size_t>(std::min(kBlock, count - first));
            record->ReadCodes(first, std::span(codes).first(n));
            if (HasTimes()) record->ReadTimes(first, std::span(times).first(n));
            visit(
                std::span<const std::int32_t>(codes).first(n),
                HasTimes() ? std::span<const std::int64_t>(times).first(n) : std::span<const std::int64_t>());
        }
    }

    std::filesystem::path path;
    std::optional<HdfRecordReader> record;
    RecordInfo info;
    std::int64_t count = 0;
};

// Several sources as one: the first's board, the counts summed, complete
// when every part is, times only when every part has them.
struct Sources {
    std::vector<Source> parts;
    RecordInfo info;
    std::int64_t count = 0;
    bool times = true;

    // Needs at least one input, since the first part's attributes stand for the whole. The boards
    // are compared before the sources are built, so a mixed set is refused early.
    explicit Sources(const std::vector<std::string>& inputs) {
        CheckOneBoard(std::vector<std::filesystem::path>(inputs.begin(), inputs.end()));
        parts.reserve(inputs.size());
        for (const std::string& input : inputs) parts.emplace_back(input);
        info = parts.front().info;
        // The copied info already holds the first part's total. Without this reset, parts of 1000
        // and 500 would announce 2500 instead of 1500.
        info.announced = 0;
        info.complete = true;
        for (const Source& part : parts) {
            info.announced += part.info.announced;
            info.complete = info.complete && part.info.complete;
            count += part.count;
            times = times && part.HasTimes();
        }
    }

    template <typename Visit>
    void Read(const Visit& visit) const {
        for (const Source& part : parts) {
            // If one part lacks times, the stamps of the others are withheld too, so the output
            // has times for all its codes or for none.
            part.Read([&](std::span<const std::int32_t> codes, std::span<const std::int64_t> stamps) {
                visit(codes, times ? stamps : std::span<const std::int64_t>());
            });
        }
    }
};

void WriteRecord(const Sources& source, const std::string& output, std::optional<double> periodMs) {
    // Times the source already has win over the given period, which only fills in where there are
    // none.
    const bool synthetic = !source.times && periodMs.has_value();
    WholeRecord record(output, source.info, source.times || synthetic);
    std::vector<std::int64_t> times;
    std::int64_t index = 0;
    source.Read([&](std::span<const std::int32_t> codes, std::span<const std::int64_t> stamps) {
        if (synthetic) {
            // The index runs on across blocks and inputs, so joined files get one unbroken time
            // line from 0: at a period of 2.5 ms, sample 3 gets 7500000 ns.
            times.resize(codes.size());
            // From the index, not a running sum, so that no rounding adds up.
            for (std::int64_t& time : times)
                time = std::llround(static_cast<double>(index++) * *periodMs * 1e6);
            stamps = times;
        }
        record.Append(codes, stamps);
    });
    // An exception while reading or appending skips this step, so a partly filled record is not
    // committed.
    record.Commit();
}

// The text of a record: its announced count (at least the codes it holds),
// every code, and END when it is complete.
std::string WriteText(const Sources& source, const std::string& output) {
    // Checked before the output is opened, so a refusal leaves nothing behind.
    if (source.count > rules::kMostTextLogPoints) return "more codes than a text file can announce";
    RecordInfo info = source.info;
    info.announced = std::max(info.announced, source.count);
    WholeFile file(output);
    file.Write(info.AdcHeader().Format());
    std::string text;
    source.Read([&](std::span<const std::int32_t> codes, std::span<const std::int64_t>) {
        for (const std::int32_t code : codes) {
            // The longest code, -2147483648, takes 11 characters, so to_chars cannot run out of
            // room here.
            char digits[12];
            text.append(digits, std::to_chars(digits, digits + sizeof digits, code).ptr);
            text += "\r\n";
        }
        file.Write(text);
        text.clear();
    });
    if (source.info.complete) file.Write("END\r\n");
    // The single writes are not checked one by one; the result of Commit decides whether the
    // export succeeded.
    if (!file.Commit()) return "cannot write '" + output + "': " + file.Error();
    return "";
}

}  // namespace

// The comparison with .adc is exact, so a name ending in .ADC does not match it.
bool IsRecordOutput(const std::string& output) {
    const std::filesystem::path path(output);
    return IsHdfRecordPath(path) || path.extension() == ".adc";
}

int ExportRecord(const std::vector<std::string>& inputs, const std::string& output,
                 std::optional<double> periodMs, std::ostream& out, std::ostream& err) {
    try {
        const Sources source(inputs);
        // Any name that is not an HDF5 one is written as text here, so the caller has to ask
        // IsRecordOutput first.
        if (IsHdfRecordPath(output)) {
            WriteRecord(source, output, periodMs);
        } else if (const std::string failure = WriteText(source, output); !failure.empty()) {
            err << "tz4870-cli export: " << failure << '\n';
            return kExitFile;
        }
    } catch (const DataFileFormatError& error) {
        err << "tz4870-cli export: '" << error.Path().string() << "' is not a data file\n";
        return kExitFile;
    } catch (const DataFileError& error) {
        err << "tz4870-cli export: " << error.what() << '\n';
        return kExitFile;
    }
    out << output << '\n';
    return kExitOk;
}

}  // namespace tz4870
