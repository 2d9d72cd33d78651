/*
 * Builds a run's data file under a temporary name and moves it to its final one on Close. `next`
 * is the index of the next code wanted: Add uses it to drop what was already taken and to notice
 * jumps, which Gap collects in memory. Close must come last, since it ends the file, renames it
 * and writes the gap list.
 */
#include "mqtt/RunRecordFile.h"

#include <cstdio>
#include <stdexcept>

#include "datafiles/NextFreeName.h"

namespace tz4870 {

// For /d/run.adc this gives /d/.run.adc.recording; staying in the same folder lets Close rename
// the file instead of copying it.
std::filesystem::path RunRecordFile::TemporaryOf(const std::filesystem::path& finalPath) {
    return finalPath.parent_path() / ("." + finalPath.filename().string() + ".recording");
}

RunRecordFile::RunRecordFile(std::filesystem::path path, const DataFileHeader& header)
    : finalPath(std::move(path)), temporary(TemporaryOf(finalPath)) {
    std::error_code error;
    // The error is not looked at here, because a folder that could not be made shows up as a
    // failed open in Check.
    std::filesystem::create_directories(finalPath.parent_path(), error);
    if (std::filesystem::exists(temporary, error)) {
        // A previous recorder's: count its code lines and go on after them.
        std::ifstream in(temporary, std::ios::binary);
        std::string line;
        // Steps over the five header lines.
        for (int i = 0; i < 5 && std::getline(in, line); ++i) {
        }
        while (std::getline(in, line))
            if (!line.empty() && line != "\r") ++next;
        out.open(temporary, std::ios::binary | std::ios::app);
    } else {
        out.open(temporary, std::ios::binary | std::ios::trunc);
        out << header.Format();
    }
    Check("create");
}

void RunRecordFile::Check(const char* what) {
    // Flushed first, since a buffered write can fail without the stream knowing it yet.
    out.flush();
    if (!out) throw std::runtime_error(std::string("Cannot ") + what + " \"" + temporary.string() + "\"");
}

// With `next` at 100, 30 codes from 90 on lose their first 10 and move `next` to 120.
void RunRecordFile::Add(std::int64_t first, const std::vector<std::int64_t>& codes) {
    std::size_t skip = 0;
    if (first < next) {
        if (first + static_cast<std::int64_t>(codes.size()) <= next) return;
        skip = static_cast<std::size_t>(next - first);
    } else if (first > next) {
        Gap(next, first - next);
    }
    std::string text;
    for (std::size_t i = skip; i < codes.size(); ++i) {
        text += std::to_string(codes[i]);
        text += "\r\n";
    }
    out << text;
    next += static_cast<std::int64_t>(codes.size() - skip);
    Check("write");
}

void RunRecordFile::Gap(std::int64_t first, std::int64_t count) {
    if (count <= 0 || first < next) return;
    gaps.emplace_back(first, count);
    missing += count;
    next = first + count;
}

std::filesystem::path RunRecordFile::Close(bool complete) {
    if (complete) out << "END\r\n";
    Check("write");
    out.close();
    // Checked before the rename, so a file that failed to close keeps its temporary name.
    if (!out) throw std::runtime_error("Cannot close \"" + temporary.string() + "\"");
    std::filesystem::path target = finalPath;
    std::error_code error;
    if (std::filesystem::exists(target, error)) target = NextFreeName(target);
    std::filesystem::rename(temporary, target);
    if (!gaps.empty()) {
        // Named after the target actually used, so the list stays beside its data file when
        // another name was chosen.
        auto gapsPath = target;
        gapsPath.replace_extension(".gaps");
        std::ofstream list(gapsPath, std::ios::binary | std::ios::trunc);
        for (const auto& [first, count] : gaps) list << first << ',' << count << '\n';
        list.close();
        if (!list) throw std::runtime_error("Cannot write \"" + gapsPath.string() + "\"");
    }
    return target;
}

}  // namespace tz4870
