#include "datafiles/DataFileWriter.h"

#include <algorithm>
#include <charconv>

#include "datafiles/DataFileError.h"
#include "platform/files/WholeFile.h"

namespace tz4870 {

namespace {

// Written whole or not at all: a full disk or a failed save over a good
// file leaves that file as it was.
void WriteFile(const std::filesystem::path& path, const std::string& text) {
    WholeFile file(path);
    if (file.Write(text) && file.Commit()) return;
    throw DataFileError::FromErrno(file.Created() ? "write" : "create", path, file.ErrorNumber());
}

}  // namespace

void AppendCodeLine(std::string& text, std::int32_t code) {
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, code);
    text.append(digits, result.ptr);
    text += "\r\n";
}

void WriteDataFile(const std::filesystem::path& path, const DataFileHeader& header,
                   const std::vector<std::int32_t>& codes) {
    std::string text = header.Format();
    const std::size_t lines = std::min(codes.size(), static_cast<std::size_t>(std::max(0, header.count)));
    for (std::size_t i = 0; i < lines; ++i) AppendCodeLine(text, codes[i]);
    text += "END\r\n";
    WriteFile(path, text);
}

}  // namespace tz4870
