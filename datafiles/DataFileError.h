#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace tz4870 {

// A data file that could not be opened, created or written. The message
// names the file and the system's reason, ready to be shown as it stands.
class DataFileError : public std::runtime_error {
  public:
    DataFileError(const std::string& message, std::filesystem::path path)
        : std::runtime_error(message), filePath(std::move(path)) {}

    const std::filesystem::path& Path() const { return filePath; }

    // "Cannot <action> "<path>": <reason of errno>".
    static DataFileError FromErrno(const std::string& action, const std::filesystem::path& path, int error);

  private:
    std::filesystem::path filePath;
};

}  // namespace tz4870
