/*
 * Checks the text log: what is in the file after each step, and what an error says when it cannot
 * be written. The file is read while the log is still open, so the header and each batch must have
 * reached it by the time the constructor or Append returns.
 */
#include <gtest/gtest.h>

#include <functional>

#include "datafiles/DataFileError.h"
#include "datafiles/LogFile.h"
#include "tests/datafiles/TempFolder.h"

namespace tz4870 {

namespace {

TEST(LogFile, IsCreatedWithTheHeaderThenAppendedBatchByBatch) {
    TempFolder folder;
    const auto file = folder / "log.adc";
    // Any rest of this longer text after the header would show that the file was not emptied
    // first.
    TempFolder::Write(file, "an older file, longer than the header and all that follows it\r\n");
    const auto header = DataFileHeader::ForLog(L"P", 12, 4.096, 1.0, 5);
    LogFile log(file, header);
    EXPECT_EQ(TempFolder::Read(file), header.Format());
    log.Append({1, 2}, false);
    EXPECT_EQ(TempFolder::Read(file), header.Format() + "1\r\n2\r\n");
    // An empty batch that does not end the log adds no line; the next comparison would show one.
    log.Append({}, false);
    // END comes after the codes of the same batch.
    log.Append({3}, true);
    EXPECT_EQ(TempFolder::Read(file), header.Format() + "1\r\n2\r\n3\r\nEND\r\n");
}

// A file that cannot be written is an error naming the file and the reason.
TEST(LogFile, FailuresNameTheFileAndTheReason) {
    TempFolder folder;
    const auto header = DataFileHeader::ForLog(L"P", 12, 4.096, 1.0, 5);
    const auto missing = folder / "no-such-folder" / "x.adc";
    // Runs `write` and demands a DataFileError that carries the path both as a value and in its
    // text, beside the system's reason.
    const auto expectError = [](const std::function<void()>& write, const std::filesystem::path& file,
                                const std::string& reason) {
        try {
            write();
            ADD_FAILURE() << "no error for " << file;
        } catch (const DataFileError& error) {
            EXPECT_EQ(error.Path(), file);
            EXPECT_NE(std::string(error.what()).find(file.string()), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find(reason), std::string::npos) << error.what();
        }
    };
    expectError([&] { LogFile log(missing, header); }, missing, "No such file or directory");
    expectError([&] { LogFile log(folder.path, header); }, folder.path, "Is a directory");
    // Skipped where the system offers no full device. The header alone must meet the full device,
    // as nothing is appended.
    if (const auto full = folder.FullDevice()) {
        expectError([&] { LogFile log(*full, header); }, *full, "No space left");
        // A failed write takes back a file it made, never the device.
        EXPECT_TRUE(std::filesystem::is_character_file(*full));
    }
}

}  // namespace

}  // namespace tz4870
