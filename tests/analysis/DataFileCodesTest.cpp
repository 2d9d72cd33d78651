/*
 * Feeds small hand-written data files, a generated one of five million codes and a mixed set of
 * text and HDF5 files to the readers, and compares the codes and counts they hand back. One table
 * of file texts drives two tests: the first reads from a string stream, the second through a path,
 * with a callback for the announced count. Codes arrive in blocks, which the sinks collect in a
 * vector or feed to a NoiseAccumulator. The announced count and the count present are checked
 * apart, since a file may hold fewer codes than it promises.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "analysis/DataFileCodes.h"
#include "analysis/NoiseAccumulator.h"
#include "datafiles/DataFileError.h"
#include "datafiles/DataFileFormatError.h"
#include "datafiles/HdfRecordWriter.h"

namespace tz4870 {

namespace {

const std::string kHeader =
    "TZ48010C-2,101\r\nADC,4096,4.096,0.001,0.0\r\nChanID,0,0,CH0,0-4.096\r\n0,4.096,0.001,0.0,Volts\r\n";

// `announced` is what the reader must report for the count line, 0 if that line is missing,
// negative or no number. It may exceed the number of `codes`: the Cancelled case announces 5 and
// holds 2.
struct FileCase {
    const char* name;
    std::string text;
    std::vector<std::int32_t> codes;
    std::int32_t announced;
};

class DataFileCodesRules : public ::testing::TestWithParam<FileCase> {};

TEST_P(DataFileCodesRules, FollowTheCountAndEndOfFileRulesOfLoadData) {
    std::istringstream in(GetParam().text);
    std::vector<std::int32_t> codes;
    const DataFileCodeCount count = ReadDataFileCodes(
        in, "run.adc",
        [&](std::span<const std::int32_t> block) { codes.insert(codes.end(), block.begin(), block.end()); });
    EXPECT_EQ(codes, GetParam().codes);
    EXPECT_EQ(count.announced, GetParam().announced);
    EXPECT_EQ(count.present, static_cast<std::int32_t>(GetParam().codes.size()));
}

// A caller holding the codes makes room for them from this count, once.
TEST_P(DataFileCodesRules, TellTheAnnouncedCountBeforeTheFirstCode) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("announced_" + std::to_string(::getpid()) + ".adc");
    {
        // The inner scope closes the file, and so flushes it, before it is read back.
        std::ofstream out(path, std::ios::binary);
        out << GetParam().text;
    }
    // A list rather than one number, so that a callback made twice, or not at all, fails the
    // comparison below.
    std::vector<std::int32_t> told;
    std::size_t codesBeforeTold = 0;
    std::vector<std::int32_t> codes;
    ReadDataFileCodes(
        path,
        [&](std::int32_t announced) {
            told.push_back(announced);
            codesBeforeTold = codes.size();
        },
        [&](std::span<const std::int32_t> block) { codes.insert(codes.end(), block.begin(), block.end()); });
    std::filesystem::remove(path);
    EXPECT_EQ(told, std::vector<std::int32_t>{GetParam().announced});
    // This alone would also hold if the callback had not run, as the variable starts at 0; the
    // check of `told` above rules that out.
    EXPECT_EQ(codesBeforeTold, 0u);
    EXPECT_EQ(codes, GetParam().codes);
}

// Each case runs through both tests. A count line of text or below zero counts as 0, so the 1
// after it is not taken as a code. A file that ends after its first line is no error either, as
// that line already carries the format mark.
INSTANTIATE_TEST_SUITE_P(
    Files, DataFileCodesRules,
    ::testing::Values(
        FileCase{"Complete", kHeader + "3,1,    ,X\r\n2047\r\n2049\r\n-5\r\nEND\r\n", {2047, 2049, -5}, 3},
        // Lines after the count-th are never read, END or not.
        FileCase{"CountShort", kHeader + "2,1,    ,X\r\n1\r\n2\r\n3\r\nEND\r\n", {1, 2}, 2},
        // Announced but absent: a log cut short holds only what it read.
        FileCase{"Cancelled", kHeader + "5,1,    ,X\r\n7\r\n8\r\n", {7, 8}, 5},
        // Within the count, text reads as 0, END ends the codes; LF alone ends a line too.
        FileCase{"TextWithinCount", kHeader + "4,1,    ,X\nx9\n10\n  +12 \n", {0, 10, 12}, 4},
        FileCase{"EndWithinCount", kHeader + "4,1,    ,X\n10\nEND\nx9\n  +12 \n", {10}, 4},
        FileCase{"NoCount", kHeader + "X\r\n1\r\n", {}, 0},
        FileCase{"NegativeCount", kHeader + "-3\r\n1\r\n", {}, 0},
        FileCase{"HeaderOnly", "TZ48010C-2,101\r\n", {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DataFileCodes, RefuseAFileWithoutTheFormatMark) {
    // The first header line is 16 characters with its line end, so substr(16) puts the rest of a
    // good header behind a first line that differs only in 100 for 101. The count and the code
    // that follow are valid, which leaves the mark as the one cause for refusal.
    std::istringstream in("TZ48010C-2,100\r\n" + kHeader.substr(16) + "1\r\n5\r\n");
    EXPECT_THROW(ReadDataFileCodes(in, "run.adc", [](auto) {}), DataFileFormatError);
}

TEST(DataFileCodes, ReportAFileThatCannotBeOpened) {
    EXPECT_THROW(ReadDataFileCodes("/nonexistent/run.adc", [](auto) {}), DataFileError);
    // A directory can be opened for reading on Linux and fails only when read, so this takes
    // another path to the error than a missing file.
    EXPECT_THROW(ReadDataFileCodes("/tmp", [](auto) {}), DataFileError);
}

// A data file of `count` codes made up as it is read, so that the test holds
// no more of it than the reader does.
class GeneratedFile : public std::streambuf {
  public:
    // The header and count line form the first stretch to read; underflow() is first called once
    // they are used up.
    explicit GeneratedFile(std::int32_t count) : remaining(count) {
        line = kHeader + std::to_string(count) + ",1,    ,X\r\n";
        setg(line.data(), line.data(), line.data() + line.size());
    }

  protected:
    int_type underflow() override {
        // With a count of 2 the calls give 524281, 524280, END and then end of file. `remaining`
        // is lowered before the code is worked out, and reaches -1 with the END line.
        if (remaining < 0) return traits_type::eof();
        // Codes cycle over 524280 .. 524295: a mean of 524287.5.
        line = remaining-- == 0 ? std::string("END\r\n") : std::to_string(524280 + remaining % 16) + "\r\n";
        // Assigning to `line` may move its characters, so the read pointers have to be set anew
        // each time.
        setg(line.data(), line.data(), line.data() + line.size());
        return traits_type::to_int_type(line[0]);
    }

  private:
    std::int32_t remaining;
    std::string line;
};

// ru_maxrss is a high-water mark, in kilobytes on Linux: it does not fall when memory is freed, so
// a difference of two calls shows growth beyond the earlier peak.
long PeakResidentKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST(DataFileCodes, AnalyseFiveMillionCodesInBoundedMemory) {
    constexpr std::int32_t count = 5'000'000;
    GeneratedFile file(count);
    std::istream in(&file);
    NoiseAccumulator accumulator;
    std::size_t largestBlock = 0;
    const long before = PeakResidentKb();
    const DataFileCodeCount read = ReadDataFileCodes(in, "big.adc", [&](std::span<const std::int32_t> block) {
        largestBlock = std::max(largestBlock, block.size());
        accumulator.Add(block);
    });
    // Holding the codes, even as 32-bit integers, would take 20 MB.
    EXPECT_LT(PeakResidentKb() - before, 4 * 1024);
    EXPECT_LE(largestBlock, 4096u);
    EXPECT_EQ(read.present, count);
    const NoiseFigures figures = accumulator.Figures(20);
    EXPECT_EQ(figures.count, count);
    // Exact equality is possible because 5,000,000 is 312,500 whole cycles of 16 codes: each code
    // occurs equally often, and the mean is 524280 + 7.5.
    EXPECT_EQ(figures.mean, 524287.5);
    EXPECT_EQ(figures.peakToPeak, 15.0);
    // 16 equally likely codes: variance (16^2 - 1)/12.
    EXPECT_DOUBLE_EQ(figures.std, std::sqrt(255.0 / 12.0));
}

// Several files, text and HDF5 mixed, are one record in order: the same
// blocks as the files one after another, the counts summed, and files of
// another board refused before any code.
TEST(DataFileSetCodes, ReadSeveralFilesOfOneBoardAsOneRecord) {
    const auto folder = std::filesystem::temp_directory_path() / ("set_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // Announces 5 codes but holds 3, so that the two sums of the set come out different.
    std::ofstream(folder / "a.adc", std::ios::binary) << kHeader << "5,1,    ,X\r\n1\r\n2\r\n3\r\nEND\r\n";
    RecordInfo board;
    board.part = "TZ48010C-2";
    board.announced = 2;
    {
        // The scope ends the writer before the file is read.
        HdfRecordWriter record(folder / "b.h5", board);
        const std::vector<std::int32_t> codes{4, 5};
        const std::vector<std::int64_t> times{10, 20};
        record.Append(codes, times, true);
    }
    board.part = "TZ48016C-6";
    { HdfRecordWriter(folder / "other.h5", board).Finish(true); }

    std::vector<std::int32_t> codes;
    std::int64_t told = -1;
    const DataFileCodeCount count = ReadDataFileSetCodes(
        {folder / "a.adc", folder / "b.h5", folder / "a.adc"}, [&](std::int64_t most) { told = most; },
        [&](std::span<const std::int32_t> block) { codes.insert(codes.end(), block.begin(), block.end()); });
    // a.adc is listed twice and is read twice: a repeated file is not dropped.
    EXPECT_EQ(codes, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 1, 2, 3}));
    EXPECT_EQ(count.present, 8);
    // 5 + 2 + 5 announced, against 3 + 2 + 3 present.
    EXPECT_EQ(count.announced, 12);
    EXPECT_EQ(told, 12) << "the most codes the files can hold, told first";

    codes.clear();
    try {
        // The first file is readable by itself, so a reader that compared boards only on reaching
        // the second would already have handed out 4 and 5. No callback for the count is given
        // here.
        ReadDataFileSetCodes({folder / "b.h5", folder / "other.h5"}, nullptr,
                             [&](std::span<const std::int32_t> block) { codes.assign(block.begin(), block.end()); });
        ADD_FAILURE() << "no error";
    } catch (const DataFileError& error) {
        // The message is checked too, hence the try block: it must name both parts, the first
        // file's first.
        EXPECT_NE(std::string(error.what()).find("part TZ48010C-2 against TZ48016C-6"), std::string::npos)
            << error.what();
    }
    EXPECT_TRUE(codes.empty());
    std::filesystem::remove_all(folder);
}

}  // namespace

}  // namespace tz4870
