/*
 * Splits one run's codes over numbered files, cutting each incoming batch wherever a point or time
 * limit falls. Append asks Full before each piece; a full file is ended, its codes are added to
 * the total before it, and OpenNext starts the next. The file count, the codes in the current file
 * and its first host time carry over between batches, so a file may span many of them.
 */
#include "datafiles/RotatingRecordWriter.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

namespace tz4870 {

std::filesystem::path RotatedPath(const std::filesystem::path& base, int index) {
    char number[16];
    std::snprintf(number, sizeof number, "_%04d", index);
    std::filesystem::path path = base;
    // For data.h5 and index 3 this gives data_0003.h5 in the same folder.
    path.replace_filename(base.stem().string() + number + base.extension().string());
    return path;
}

std::optional<std::filesystem::path> ExistingRotatedFile(const std::filesystem::path& base) {
    const std::filesystem::path folder = base.has_parent_path() ? base.parent_path() : ".";
    const std::string prefix = base.stem().string() + "_";
    const std::string extension = base.extension().string();
    std::error_code error;
    // A folder that cannot be opened ends the loop at once and counts as holding no rotated file.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() + extension.size() || name.rfind(prefix, 0) != 0 ||
            it->path().extension().string() != extension) {
            continue;
        }
        const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - extension.size());
        // RotatedPath pads to four digits, so run_12.h5 is not taken for part of a set, while
        // run_0012.h5 is.
        if (digits.size() >= 4 &&
            std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return base.has_parent_path() ? base.parent_path() / name : std::filesystem::path(name);
        }
    }
    return std::nullopt;
}

RotatingRecordWriter::RotatingRecordWriter(std::filesystem::path basePath, const RecordInfo& runInfo,
                                           Rotation every)
    : base(std::move(basePath)), info(runInfo), rotation(every) {
    OpenNext();
}

void RotatingRecordWriter::OpenNext() {
    RecordInfo file = info;
    // Relies on the caller having added the ended file to `before`. With 2500 points announced and
    // 1000 per file, the files announce 1000, 1000 and 500.
    const std::int64_t left = std::max<std::int64_t>(0, info.announced - before);
    file.announced = rotation.points > 0 ? std::min(rotation.points, left) : left;
    // The first file keeps the run's own start time; later ones are stamped as they open.
    if (index > 0) file.startUtc = UtcNowIso8601();
    current = CreateRecordWriter(RotatedPath(base, index + 1), file);
    ++index;
    inFile = 0;
}

bool RotatingRecordWriter::Full(std::span<const std::int64_t> timesNs, std::size_t i) const {
    // An empty file is never full, so every file opened can take at least one code and the loop in
    // Append moves on.
    if (inFile == 0) return false;
    if (rotation.points > 0 && inFile >= rotation.points) return true;
    return rotation.intervalNs > 0 && i < timesNs.size() && timesNs[i] - fileStartNs >= rotation.intervalNs;
}

void RotatingRecordWriter::Append(std::span<const std::int32_t> codes, std::span<const std::int64_t> timesNs,
                                  bool end) {
    const bool timed = !timesNs.empty();
    std::size_t i = 0;
    while (i < codes.size()) {
        if (Full(timesNs, i)) {
            current->Append({}, {}, true);
            before += inFile;
            OpenNext();
        }
        if (inFile == 0 && timed) fileStartNs = timesNs[i];
        std::size_t n = codes.size() - i;
        // With a limit of 1000, 900 codes in the file and a batch of 250, the first pass writes
        // 100 and the next opens a file for the other 150.
        if (rotation.points > 0)
            n = std::min<std::size_t>(n, static_cast<std::size_t>(rotation.points - inFile));
        if (rotation.intervalNs > 0 && timed) {
            std::size_t j = i;
            while (j < i + n && timesNs[j] - fileStartNs < rotation.intervalNs) ++j;
            // The first code of a file always goes in, whatever its time.
            n = std::max<std::size_t>(j - i, inFile == 0 ? 1 : 0);
        }
        if (n == 0) continue;
        current->Append(codes.subspan(i, n), timed ? timesNs.subspan(i, n) : timesNs, false);
        inFile += static_cast<std::int64_t>(n);
        i += n;
    }
    // Ends the current file even if it is exactly full, so no empty file follows it.
    if (end) current->Append({}, {}, true);
}

std::string RotatingRecordWriter::Description(const std::filesystem::path&) const {
    const std::string first = RotatedPath(base, 1).string();
    return index <= 1 ? first : first + " to " + RotatedPath(base, index).string();
}

}  // namespace tz4870
