/*
 * Checks how a data file's text becomes codes, mostly with files built in memory by File() and
 * loaded through the stream form of LoadDataFile. The path form is used where the file itself
 * matters: a round trip with the writer, paths that cannot be opened, and pipes or devices that
 * never end. The last tests go below the loader, to the parsing of one integer and to the check of
 * one code line against the converter range that the header names. A load yields the announced
 * count, the count read, the window of codes and its capacity, and the tests keep these apart.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <memory>
#include <numeric>
#include <ostream>
#include <sstream>
#include <thread>

#include "datafiles/CodeLine.h"
#include "datafiles/DataFileError.h"
#include "datafiles/DataFileFormatError.h"
#include "datafiles/DataFileHints.h"
#include "datafiles/DataFileReader.h"
#include "datafiles/DataFileWriter.h"
#include "tests/datafiles/TempFolder.h"

namespace tz4870 {

namespace {

// Lines two to four of the header; File() puts the marked first line before them and the count
// line after them.
const std::string kHeaderTail =
    "ADC,4096,4.096,0.001,0.0\r\nChanID,0,0,CH0,0-4.096\r\n0,4.096,0.001,0.0,Volts\r\n";

// The count is a text of its own, not taken from the lines, so a case can announce more codes than
// it holds, fewer, or something that is no number. No END is added: a case that wants one passes
// it as a line.
std::string File(const std::string& count, const std::vector<std::string>& lines) {
    std::string text = "TZ48010C-2,101\r\n" + kHeaderTail + count + ",1,    ,X\r\n";
    for (const auto& line : lines) text += line + "\r\n";
    return text;
}

// The count is the one announced by the file, while the codes are those really read. The two
// differ on purpose in many cases.
struct LoadCase {
    std::string name;
    std::string bytes;
    std::int32_t count;
    std::vector<std::int32_t> codes;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in failures instead of
// the raw bytes of the struct.
void PrintTo(const LoadCase& c, std::ostream* os) {
    *os << c.name;
}

// The instantiated cases run under the suite name Files/DataFileLoad, so the plain tests below can
// use DataFileLoad without clashing with this fixture.
class DataFileLoad : public testing::TestWithParam<LoadCase> {};

TEST_P(DataFileLoad, ReplacesTheWindowByTheRules) {
    const auto& c = GetParam();
    std::istringstream in(c.bytes);
    const LoadedCodes loaded = LoadDataFile(in, "case.adc", 1000);
    EXPECT_EQ(loaded.counts.announced, c.count);
    EXPECT_EQ(loaded.counts.read, static_cast<std::int32_t>(c.codes.size()));
    EXPECT_EQ(loaded.codes, c.codes);
    // Each case reads far fewer than 1000 codes, so the capacity passed in must come back
    // unchanged.
    EXPECT_EQ(loaded.capacity, 1000);
}

// A line that is no number still takes a place as 0, so the four lines x12, 12abc, +5 and - give
// 0, 12, 5, 0. A count of zero, below zero or without digits gives no codes, even when code lines
// follow.
INSTANTIATE_TEST_SUITE_P(
    Files, DataFileLoad,
    testing::Values(
        LoadCase{"Saved", File("3", {"2047", "2049", "-17", "END"}), 3, {2047, 2049, -17}},
        LoadCase{"EndBeforeTheCountEndsTheCodes", File("5", {"7", "8", "END"}), 5, {7, 8}},
        LoadCase{"AFileCutShortGivesOnlyItsCodes", File("5000", {"7", "8", "9"}), 5000, {7, 8, 9}},
        LoadCase{"ACutLastLineIsStillALine", File("4", {"7", "8"}) + "2", 4, {7, 8, 2}},
        LoadCase{"NothingAfterTheCount", File("2", {"1", "2", "3", "END"}), 2, {1, 2}},
        LoadCase{"NotNumbersReadAsZero", File("4", {"x12", "  12abc", "+5", "-"}), 4, {0, 12, 5, 0}},
        LoadCase{"LineFeedsAlone", "P,101\nADC\nChanID\n0\n2,1,    ,X\n4\n5\nEND\n", 2, {4, 5}},
        LoadCase{"CommaRunsAndLeadingCommas", ",,P,,,101,,x\r\n" + kHeaderTail + "1\r\n9\r\n", 1, {9}},
        LoadCase{"CountWithoutDigits", File("X", {"1"}), 0, {}},
        LoadCase{"NegativeCount", File("-40", {"1"}), -40, {}},
        LoadCase{"HeaderCutShort", "P,101\r\nADC\r\n", 0, {}},
        LoadCase{"CodesBeyondThirtyTwoBits",
                 File("2", {"99999999999", "-99999999999"}),
                 2,
                 {2147483647, -2147483647 - 1}}),
    [](const auto& info) { return info.param.name; });

struct MarkCase {
    std::string firstLine;
    bool accepted;
};

// Empty fields do not count: in ",,TZ48010C-2,,101" the mark is still the second field. It must
// match exactly, so 1010, a mark after a space and a mark after a semicolon are refused, as is a
// mark standing first.
TEST(DataFileLoad, RecognisesTheMarkOnlyAsTheSecondField) {
    const MarkCase cases[] = {
        {"TZ48010C-2,101", true},
        {",,TZ48010C-2,,101", true},
        {"P,101,more", true},
        {"101", false},
        {"101,P", false},
        {"P,1010", false},
        {"P, 101", false},
        {"P;101", false},
        {"", false},
        {",,,", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HasFormatMark(c.firstLine), c.accepted) << '"' << c.firstLine << '"';
    }
}

TEST(DataFileLoad, AWrongMarkIsAFormatError) {
    // The three inputs are a stream with no line at all, a first line with the mark but no field
    // before it, and binary bytes. The length of 8 is given to take exactly the bytes of the
    // literal.
    for (const std::string& bytes : {std::string(), std::string("101\r\n") + kHeaderTail + "1\r\n5\r\n",
                                     std::string("\x89PNG\r\n\x1a\n", 8)}) {
        std::istringstream in(bytes);
        EXPECT_THROW(LoadDataFile(in, "x.adc", 50), DataFileFormatError);
    }
}

struct CapacityCase {
    std::int32_t before;
    std::int32_t count;
    std::int32_t after;
};

// The capacity never shrinks here: 10 codes leave 5000 as it was, 20000 codes raise 1000 to 20000,
// and 50000 codes raise it only to 30000.
TEST(DataFileLoad, CapacityGrowsToTheCodesReadUpToThirtyThousand) {
    const CapacityCase cases[] = {
        {1000, 20000, 20000}, {1000, 50000, 30000}, {5000, 10, 5000}, {30000, 3, 30000}};
    for (const auto& c : cases) {
        std::vector<std::string> lines(static_cast<std::size_t>(c.count));
        // Each line holds its own index, so the first and last codes kept show which part of the
        // file survived.
        for (std::size_t i = 0; i < lines.size(); ++i) lines[i] = std::to_string(i);
        std::istringstream in(File(std::to_string(c.count), lines));
        const LoadedCodes loaded = LoadDataFile(in, "x.adc", c.before);
        EXPECT_EQ(loaded.capacity, c.after) << c.count;
        const auto& codes = loaded.codes;
        ASSERT_EQ(codes.size(), static_cast<std::size_t>(std::min(c.after, c.count)));
        EXPECT_EQ(codes.back(), c.count - 1);
        // With 50000 codes and 30000 kept, the first is 50000 - 30000 = 20000 and the last 49999.
        // When nothing is dropped the first is 0.
        EXPECT_EQ(codes.front(), c.count - static_cast<std::int32_t>(codes.size()));
    }
}

// A count near 2^31 with a short file must not spin through billions of
// missing lines, nor count them as samples.
TEST(DataFileLoad, AHugeCountOnAShortFileGivesOnlyItsCodes) {
    std::istringstream in(File("2147483647", {"12", "13"}));
    const LoadedCodes loaded = LoadDataFile(in, "x.adc", 1000);
    EXPECT_EQ(loaded.counts.announced, 2147483647);
    EXPECT_EQ(loaded.counts.read, 2);
    EXPECT_EQ(loaded.capacity, 1000);
    EXPECT_EQ(loaded.codes, (std::vector<std::int32_t>{12, 13}));
}

// A file longer than the largest window keeps its last 30000 codes in order.
TEST(DataFileLoad, ALongFileKeepsItsLastCodes) {
    std::vector<std::string> lines;
    for (int i = 0; i < 70001; ++i) lines.push_back(std::to_string(i));
    lines.push_back("END");
    std::istringstream in(File("70001", lines));
    const LoadedCodes loaded = LoadDataFile(in, "x.adc", 1000);
    EXPECT_EQ(loaded.counts.read, 70001);
    ASSERT_EQ(loaded.codes.size(), 30000u);
    EXPECT_EQ(loaded.codes.front(), 40001);
    EXPECT_EQ(loaded.codes.back(), 70000);
}

// The user is told of the lines read as 0 among the codes that reach the
// window only: one dropped with the oldest codes of a long file is not shown.
TEST(DataFileLoad, CountsTheLinesNotNumbersAmongTheCodesKept) {
    struct Case {
        std::vector<std::string> lines;
        std::int32_t notNumbers;
    };
    // Two lines more than the largest window: the x in front is dropped with the oldest codes,
    // while the - at the end stays and is counted, which gives 1.
    std::vector<std::string> longFile(30002, "5");
    longFile.front() = "x";
    longFile.back() = "-";
    // In the first case x and the empty line count as not numbers, " 7" is a number after its
    // space, and END is no code line at all. The announced 5 includes END, so it is END that stops
    // the reading.
    const Case cases[] = {{{"1", "x", "", " 7", "END"}, 2}, {{"1", "2"}, 0}, {longFile, 1}};
    for (const auto& c : cases) {
        std::istringstream in(File(std::to_string(c.lines.size()), c.lines));
        EXPECT_EQ(LoadDataFile(in, "x.adc", 1000).counts.notNumbers, c.notNumbers) << c.lines.size();
    }
}

TEST(DataFileLoad, ReadsBackWhatSaveWrote) {
    TempFolder folder;
    const auto file = folder / "round.adc";
    // The two ends of the 18-bit two's complement range, -131072 and 131071, with small values
    // between them. The header's count of 5 must match the list, since the writer goes by that
    // count.
    const std::vector<std::int32_t> codes = {-131072, 131071, -1, 0, 77};
    WriteDataFile(file, DataFileHeader::ForSave(L"TZ48018C-8", 18, 4.096, 5.0, 5), codes);
    const LoadedCodes loaded = LoadDataFile(file, 1000);
    EXPECT_EQ(loaded.counts.announced, 5);
    EXPECT_EQ(loaded.codes, codes);
}

TEST(DataFileLoad, AFileThatCannotBeOpenedIsNamedWithTheReason) {
    TempFolder folder;
    // The system's own reason must reach the message. The second path is the folder itself, which
    // exists but cannot be read as a file.
    for (const auto& [file, reason] :
         {std::pair{folder / "absent.adc", std::string("No such file or directory")},
          std::pair{folder.path, std::string("Is a directory")}}) {
        // The handler for format errors stands before the one for DataFileError, so a format error
        // fails the test whether or not it derives from that class. LoadDataFile must throw;
        // returning normally is recorded as a failure.
        try {
            LoadDataFile(file, 1000);
            ADD_FAILURE() << "no error for " << file;
        } catch (const DataFileFormatError&) {
            ADD_FAILURE() << "a file that cannot be opened is not a format error";
        } catch (const DataFileError& error) {
            EXPECT_NE(std::string(error.what()).find(file.string()), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find(reason), std::string::npos) << error.what();
        }
    }
}

// What never ends (a device, a pipe) is refused at once instead of read for
// ever; a load that still runs after the limit fails the test rather than
// hanging it.
TEST(DataFileLoad, WhatIsNotARegularFileIsRefusedAtOnce) {
    TempFolder folder;
    const auto fifo = folder / "pipe.adc";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A writer that never writes: without it opening the pipe would wait, with
    // it every read does.
    const int writer = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    const auto zeros = folder / "zeros.adc";
    // The check must look through a link: this name ends in .adc and lies in a plain folder, but
    // leads to a device that supplies zeros without end.
    std::filesystem::create_symlink("/dev/zero", zeros);
    for (const auto& file : {fifo, zeros, std::filesystem::path("/dev/zero")}) {
        SCOPED_TRACE(file.string());
        // The promise is shared because the detached thread may outlive this loop turn when the
        // time limit runs out. With a promise on the stack, the thread would then write to memory
        // that is gone.
        auto outcome = std::make_shared<std::promise<std::string>>();
        auto done = outcome->get_future();
        // Detached rather than joined, as a join would wait for the very read that may never end.
        // The path is captured by copy for the same reason as the promise, and the exception is
        // turned into text here because one leaving the thread would end the program.
        std::thread([file, outcome] {
            try {
                LoadDataFile(file, 1000);
                outcome->set_value("loaded");
            } catch (const std::exception& error) {
                outcome->set_value(error.what());
            }
        }).detach();
        // This must be an assertion that leaves the test: going on to done.get() would block
        // without a limit.
        ASSERT_EQ(done.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "still reading";
        const std::string message = done.get();
        // A load that succeeded leaves the text "loaded", which holds neither the path nor the
        // reason, so both checks then fail. For the link, the path expected is the one passed in,
        // not its target.
        EXPECT_NE(message.find(file.string()), std::string::npos) << message;
        EXPECT_NE(message.find("not a regular file"), std::string::npos) << message;
        // The hints reader meets the same files, but answers with an empty part name instead of an
        // error.
        EXPECT_TRUE(DataFileHints::Read(file).partName.empty());
    }
    ::close(writer);
}

// Reading stops at the first character that is no digit, and without a digit directly after the
// optional sign the value is 0, hence 0 for "- 1". Values beyond 32 bits stop at the nearest limit
// instead of wrapping, however many digits there are.
TEST(LeadingInteger, ReadsSignAndDigitsAfterSpace) {
    const std::pair<std::string, std::int32_t> cases[] = {
        {"2047", 2047},
        {"-17", -17},
        {"+5", 5},
        {"  \t42x", 42},
        {"x1", 0},
        {"", 0},
        {"-", 0},
        {"1 2", 1},
        {"3000000000", INT32_MAX},
        {"-3000000000", INT32_MIN},
        {"007", 7},
        {"- 1", 0},
        {"99999999999999999999999", INT32_MAX},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(LeadingInteger(text), value) << '"' << text << '"';
}

// A result holds the code, whether the line was a number, and whether it was in range. The flags
// are independent: abc is no number but counts as in range, so one bad line is not reported twice,
// and a code out of range keeps its value.
TEST(CodeLine, ReadsACodeWithinTheHeadersConverter) {
    // The second header field is the number of codes: 4096 gives the range 0 to 4095.
    const CodeLimits twelveBits = CodeLimits::FromHeader("ADC,4096,4.096,0.001,0.0");
    // With 1048576 codes negative values are accepted too: -524288, minus half that number, is in
    // range, while 1048576 itself is one past the top.
    const CodeLimits twentyBits = CodeLimits::FromHeader("ADC,1048576,4.096,0.0000039,0.0");
    // 1000 is not taken as a converter size, so only the limits of 32 bits apply.
    const CodeLimits unknown = CodeLimits::FromHeader("ADC,1000,4.096,0.001,0.0");
    const std::string digits(4096, '9');
    const struct {
        const char* what;
        std::string line;
        CodeLimits limits;
        CodeLine read;
    } cases[] = {
        {"a code", "2047", twelveBits, {2047, true, true}},
        {"the top code", "4095", twelveBits, {4095, true, true}},
        {"past the top", "4096", twelveBits, {4096, true, false}},
        {"below straight binary", "-1", twelveBits, {-1, true, false}},
        {"not a number", "abc", twelveBits, {0, false, true}},
        {"beyond 32 bits", "99999999999", twelveBits, {INT32_MAX, true, false}},
        {"a line of digits", digits, twelveBits, {INT32_MAX, true, false}},
        {"20 bits, two's complement", "-524288", twentyBits, {-524288, true, true}},
        {"20 bits, past the top", "1048576", twentyBits, {1048576, true, false}},
        {"no converter named: 32 bits", "2147483647", unknown, {INT32_MAX, true, true}},
        {"no converter named, beyond 32 bits", "-99999999999", unknown, {INT32_MIN, true, false}},
    };
    for (const auto& c : cases) {
        const CodeLine read = CodeLine::Read(c.line, c.limits);
        EXPECT_EQ(read.code, c.read.code) << c.what;
        EXPECT_EQ(read.number, c.read.number) << c.what;
        EXPECT_EQ(read.inRange, c.read.inRange) << c.what;
    }
    // The message takes its range from the limits passed in.
    EXPECT_EQ(OutOfRangeMessage(1, twelveBits),
              "1 code out of range 0 to 4095, read as written (beyond 32 bits as the nearest 32-bit code)");
    // No code out of range gives an empty text, so a caller can test the message itself to see
    // whether there is anything to tell.
    EXPECT_EQ(OutOfRangeMessage(0, twelveBits), "");
}

}  // namespace

}  // namespace tz4870
