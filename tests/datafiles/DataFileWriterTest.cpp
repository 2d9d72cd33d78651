/*
 * Checks the bytes that the writer puts into a data file and what is left on disk when writing
 * fails. The header tests compare Format() with full literal texts, and the file tests then use
 * Format() as the known beginning of what WriteDataFile wrote. The failure tests need real system
 * errors, so they use a missing folder, a folder as target, a full device where there is one, and
 * a file size limit on the process.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <ostream>
#include <vector>

#include "datafiles/DataFileError.h"
#include "datafiles/DataFileWriter.h"
#include "tests/datafiles/TempFolder.h"

namespace tz4870 {

namespace {

struct HeaderCase {
    std::string name;
    DataFileHeader header;
    std::string text;
};

// Gives GoogleTest a readable name for a failed case in place of the raw bytes of the struct.
void PrintTo(const HeaderCase& c, std::ostream* os) {
    *os << c.name;
}

class DataFileHeaderFormat : public testing::TestWithParam<HeaderCase> {};

TEST_P(DataFileHeaderFormat, IsTheTemplateByteForByte) {
    EXPECT_EQ(GetParam().header.Format(), GetParam().text);
}

// The step size is the reference voltage divided by the number of codes, times the span: 4.096 /
// 65536 * 5 = 0.0003125, and 5 / 1048576 * 4 = 1.90735e-05 with six significant digits. The span
// goes into the step alone; the range stays 0-4.096 or 0-5. ForSave and ForLog give the same
// layout.
INSTANTIATE_TEST_SUITE_P(
    Writers, DataFileHeaderFormat,
    testing::Values(HeaderCase{"SaveTwelveBits", DataFileHeader::ForSave(L"TZ48010C-2", 12, 4.096, 1.0, 3),
                               "TZ48010C-2,101\r\nADC,4096,4.096,0.001,0.0\r\nChanID,0,0,CH0,0-4.096\r\n"
                               "0,4.096,0.001,0.0,Volts\r\n3,1,    ,X\r\n"},
                    HeaderCase{"SaveIncludesTheSpan",
                               DataFileHeader::ForSave(L"TZ48016C-6", 16, 4.096, 5.0, 0),
                               "TZ48016C-6,101\r\nADC,65536,4.096,0.0003125,0.0\r\nChanID,0,0,CH0,0-4.096\r\n"
                               "0,4.096,0.0003125,0.0,Volts\r\n0,1,    ,X\r\n"},
                    HeaderCase{"LogSpanOne", DataFileHeader::ForLog(L"TZ48010C-2", 12, 4.096, 1.0, 100),
                               "TZ48010C-2,101\r\nADC,4096,4.096,0.001,0.0\r\nChanID,0,0,CH0,0-4.096\r\n"
                               "0,4.096,0.001,0.0,Volts\r\n100,1,    ,X\r\n"},
                    HeaderCase{"LogSpanFive", DataFileHeader::ForLog(L"TZ48016C-6", 16, 4.096, 5.0, 1000),
                               "TZ48016C-6,101\r\nADC,65536,4.096,0.0003125,0.0\r\nChanID,0,0,CH0,0-4.096\r\n"
                               "0,4.096,0.0003125,0.0,Volts\r\n1000,1,    ,X\r\n"},
                    HeaderCase{"LogTwentyBitsFiveVolts",
                               DataFileHeader::ForLog(L"TZ48076C-1", 20, 5.0, 4.0, 5000000),
                               "TZ48076C-1,101\r\nADC,1048576,5,1.90735e-05,0.0\r\nChanID,0,0,CH0,0-5\r\n"
                               "0,5,1.90735e-05,0.0,Volts\r\n5000000,1,    ,X\r\n"},
                    HeaderCase{"NoDeviceYet", DataFileHeader::ForSave(L"NoDevice", 12, 4.096, 1.0, 0),
                               "NoDevice,101\r\nADC,4096,4.096,0.001,0.0\r\nChanID,0,0,CH0,0-4.096\r\n"
                               "0,4.096,0.001,0.0,Volts\r\n0,1,    ,X\r\n"}),
    [](const auto& info) { return info.param.name; });

TEST(DataFileHeader, KeepsALongPartNameWhole) {
    const std::wstring name(300, L'Q');
    const std::string text = DataFileHeader::ForSave(name, 12, 4.096, 1.0, 0).Format();
    // 300 letters and the five characters of ",101" and CR make 305. Together with the check of
    // the last line this shows that a long name neither is cut nor pushes out the rest of the
    // header.
    EXPECT_EQ(text.substr(0, 305), std::string(300, 'Q') + ",101\r");
    EXPECT_TRUE(text.ends_with("\r\n0,1,    ,X\r\n"));
}

TEST(DataFileWriter, SaveWritesTheCountedCodesThenEnd) {
    TempFolder folder;
    const auto file = folder / "save.adc";
    // The header announces 4 codes but 5 are passed: the count decides, so 9999 must not appear.
    // The two 32-bit limits are the longest codes that can occur.
    WriteDataFile(file, DataFileHeader::ForSave(L"TZ48010C-2", 12, 4.096, 1.0, 4),
                  {2047, -17, INT32_MAX, INT32_MIN, 9999});
    EXPECT_EQ(TempFolder::Read(file), DataFileHeader::ForSave(L"TZ48010C-2", 12, 4.096, 1.0, 4).Format() +
                                          "2047\r\n-17\r\n2147483647\r\n-2147483648\r\nEND\r\n");
}

TEST(DataFileWriter, AnEmptyWindowGivesHeaderAndEnd) {
    TempFolder folder;
    const auto file = folder / "empty.adc";
    // The old text is there to show that the file is replaced, not written over from the start
    // with a rest left behind.
    TempFolder::Write(file, "older and longer contents that must go");
    WriteDataFile(file, DataFileHeader::ForSave(L"P", 12, 4.096, 1.0, 0), {});
    EXPECT_EQ(TempFolder::Read(file), DataFileHeader::ForSave(L"P", 12, 4.096, 1.0, 0).Format() + "END\r\n");
}

// A file that cannot be written is an error naming the file and the reason.
TEST(DataFileWriter, FailuresNameTheFileAndTheReason) {
    TempFolder folder;
    const auto header = DataFileHeader::ForSave(L"P", 12, 4.096, 1.0, 0);
    const auto missing = folder / "no-such-folder" / "x.adc";
    // Runs a write that must fail and checks that the path is given both by Path() and in the
    // message, next to the system's reason. A write that returns normally is itself a failure.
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
    expectError([&] { WriteDataFile(missing, header, {}); }, missing, "No such file or directory");
    expectError([&] { WriteDataFile(folder.path, header, {}); }, folder.path, "Is a directory");
    // The full device is optional: where the test folder offers none, this part is skipped.
    if (const auto full = folder.FullDevice()) {
        expectError([&] { WriteDataFile(*full, header, {1, 2, 3}); }, *full, "No space left");
        // A failed write takes back a file it made, never the device.
        EXPECT_TRUE(std::filesystem::is_character_file(*full));
    }
}

// A save that fails (here at the process's file size limit, as on a full
// disk) keeps the good file it was to replace, and leaves nothing beside it.
TEST(DataFileWriter, AFailedSaveKeepsTheFileItWasToReplace) {
    TempFolder folder;
    const auto file = folder / "good.adc";
    const std::string good = DataFileHeader::ForSave(L"P", 12, 4.096, 1.0, 1).Format() + "7\r\nEND\r\n";
    TempFolder::Write(file, good);
    // 3000 lines of 6 bytes each make 18000 bytes, far beyond the limit set below, so the save
    // cannot finish.
    const std::vector<std::int32_t> samples(3000, 2047);
    // By default this signal ends the process when a write passes the limit. Once it is ignored,
    // the write returns an error that the writer can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    ::getrlimit(RLIMIT_FSIZE, &previous);
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards.
    rlimit tight = previous;
    tight.rlim_cur = 2000;  // inside a code line
    ::setrlimit(RLIMIT_FSIZE, &tight);
    std::string error;
    try {
        WriteDataFile(file, DataFileHeader::ForSave(L"P", 12, 4.096, 1.0, 3000), samples);
    } catch (const DataFileError& failure) {
        error = failure.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &previous);
    // The handler is restored after the limit, so no write can meet the low limit with the default
    // action in force. Both are back before the checks, because they hold for the whole process
    // and would affect later tests.
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_NE(error.find("File too large"), std::string::npos) << error;
    EXPECT_EQ(TempFolder::Read(file), good);
    // Only the good file may remain; a partly written file left under another name would make this
    // 2.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path), {}), 1);
}

}  // namespace

}  // namespace tz4870
