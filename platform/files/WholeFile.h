#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tz4870 {

// An output file written whole or not at all. The bytes go to a temporary
// file beside the target (the same folder, so that the rename stays on one
// file system), which replaces the target only when every write, the flush
// to disk and the close have succeeded. On any failure, and when destroyed
// without Commit, the temporary file is removed and the target is left as it
// was: a full disk never cuts a file, and a failed save never destroys the
// good file it was to replace. The temporary file is listed in
// TemporaryFiles while it exists, so that a signal that ends the program
// removes it too.
class WholeFile {
  public:
    explicit WholeFile(std::filesystem::path target);
    ~WholeFile();
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    // False once anything has failed (Error says what).
    bool Write(std::string_view bytes);
    bool Commit();

    // After a failure, the system's reason ("No space left on device"), its
    // errno, and whether the temporary file had been created at all.
    const std::string& Error() const { return error; }
    int ErrorNumber() const { return errorNumber; }
    bool Created() const { return created; }

  private:
    void Fail(int number);
    void Discard();

    std::filesystem::path target;
    std::filesystem::path temporary;
    int descriptor = -1;
    // Its place in TemporaryFiles, so that an ending signal removes it.
    int listed = -1;
    bool created = false;
    std::string error;
    int errorNumber = 0;
};

// `bytes` as the whole of `target`: empty on success, else the reason.
std::string WriteWholeFile(const std::filesystem::path& target, std::string_view bytes);

}  // namespace tz4870
