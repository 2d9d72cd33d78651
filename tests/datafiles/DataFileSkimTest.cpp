/*
 * Holds the skimming reader to the results of the plain forward reader, which serves as the
 * reference. Compare() loads the same bytes with both and names the first difference; a table of
 * chosen files and a series of random ones go through it with several capacities and block sizes.
 * Because the skimming reader can fall back to reading forward, which would make the two agree for
 * the wrong reason, Compare() also watches the flag that reports the fallback. Two further tests
 * cover loading by path and a stream that cannot seek, where the fallback is the expected result.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "datafiles/DataFileFormatError.h"
#include "datafiles/DataFileReader.h"
#include "datafiles/DataFileSkim.h"
#include "tests/datafiles/TempFolder.h"

namespace tz4870 {

// The skimming reader against the forward reader, on regular and irregular
// files: the same counts, the same window (capacity and codes), the same
// refusal of a file without the format mark.
namespace {

const std::string kHeader =
    "TZ48010C-2,101\r\nADC,4096,4.096,0.001,0.0\r\nChanID,0,0,CH0,0-4.096\r\n0,4.096,0.001,0.0,Volts\r\n";

// A refusal is kept as a result like any other, so that it can be compared between the readers.
struct Outcome {
    bool rejected = false;
    LoadedCodes loaded;
};

// Only the format error becomes a result. Any other exception passes through and fails the test,
// since neither reader should throw one on these bytes.
template <typename Loader>
Outcome Load(Loader load) {
    Outcome outcome;
    try {
        outcome.loaded = load();
    } catch (const DataFileFormatError&) {
        outcome.rejected = true;
    }
    return outcome;
}

// Empty when both readers agree, else what differs.
std::string Compare(const std::string& bytes, std::int32_t capacity, std::size_t block) {
    const Outcome forward = Load([&] {
        // Each reader gets a fresh stream over the same bytes, so neither starts where the other
        // stopped or with its error flags.
        std::istringstream in(bytes);
        return LoadDataFile(in, "case.adc", capacity);
    });
    bool readForward = false;
    const Outcome skimmed = Load([&] {
        std::istringstream in(bytes);
        return LoadDataFileSkimming(in, "case.adc", capacity, block, &readForward);
    });
    // An unchanged file in a string never needs the forward read (which
    // would hide a scan that went wrong); a rejected one never got to it.
    if (readForward && !skimmed.rejected) return "the codes were read forward after all";
    // When both refuse, the checks below compare two untouched results and find them equal. When
    // only one does, this line reports it before the counts can mislead.
    if (forward.rejected != skimmed.rejected) return "rejection differs";
    const LoadedCounts& a = forward.loaded.counts;
    const LoadedCounts& b = skimmed.loaded.counts;
    if (a.announced != b.announced) return "announced count differs";
    if (a.read != b.read) {
        return "codes read differ: " + std::to_string(a.read) + " forward, " + std::to_string(b.read) +
               " skimmed";
    }
    if (a.notNumbers != b.notNumbers) return "lines not a number differ";
    if (forward.loaded.capacity != skimmed.loaded.capacity) return "capacity differs";
    if (forward.loaded.codes != skimmed.loaded.codes) return "codes differ";
    return {};
}

// The codes run through 97 different values from first to first + 96 before they repeat: by
// default -40, 22, -13 and so on. A window that is off by a few lines therefore holds different
// codes and cannot pass for the right one. The product stays within 32 bits up to a count of about
// 271000.
std::string Codes(std::int32_t count, const std::string& end = "\r\n", std::int32_t first = -40) {
    std::string text;
    for (std::int32_t i = 0; i < count; ++i) text += std::to_string(first + (i * 7919) % 97) + end;
    return text;
}

struct FileCase {
    std::string name;
    std::string bytes;
};

std::vector<FileCase> Table() {
    // Both long texts are longer than 4096 bytes, the block size used below, so one line reaches
    // across a block boundary.
    const std::string longSpaces(5000, ' ');
    const std::string longDigits(5000, '7');
    // The regular files stand around the largest window of 30000 codes: one below, exactly at it,
    // one above and far above. Most other cases also exceed 30000 lines, so that codes must be
    // dropped and the position of an END, a broken line or a missing line end affects the count.
    // Texts with NUL bytes are given a length, because a string made from the bare literal would
    // stop at the first NUL.
    std::vector<FileCase> table = {
        {"regular, 3 codes", kHeader + "3,1,    ,X\r\n" + Codes(3) + "END\r\n"},
        {"regular, 0 codes", kHeader + "0,1,    ,X\r\nEND\r\n"},
        {"regular, 29999", kHeader + "29999,1,    ,X\r\n" + Codes(29999) + "END\r\n"},
        {"regular, 30000", kHeader + "30000,1,    ,X\r\n" + Codes(30000) + "END\r\n"},
        {"regular, 30001", kHeader + "30001,1,    ,X\r\n" + Codes(30001) + "END\r\n"},
        {"regular, 70001", kHeader + "70001,1,    ,X\r\n" + Codes(70001) + "END\r\n"},
        {"LF line ends", "P,101\nA\nB\nC\n40000,1,    ,X\n" + Codes(40000, "\n") + "END\n"},
        {"mixed line ends", kHeader + "40000\n" + Codes(20000, "\n") + Codes(20000) + "END\n"},
        {"CR only: one long line", "P,101\rA\rB\rC\r5\r1\r2\r3\r4\r5\rEND\r"},
        {"short: count above the lines, no END", kHeader + "50000,1,    ,X\r\n" + Codes(40000)},
        {"short: count above the lines, END", kHeader + "50000,1,    ,X\r\n" + Codes(40000) + "END\r\n"},
        {"cancelled log: no END", kHeader + "35000,1,    ,X\r\n" + Codes(35000)},
        {"lines after the count", kHeader + "31000,1,    ,X\r\n" + Codes(32000) + "END\r\n"},
        {"END in the middle",
         kHeader + "60000,1,    ,X\r\n" + Codes(31000) + "END\r\n" + Codes(29000) + "END\r\n"},
        {"END without line end", kHeader + "40000,1,    ,X\r\n" + Codes(35000) + "END"},
        {"END with CR only at the end", kHeader + "40000,1,    ,X\r\n" + Codes(35000) + "END\r"},
        {"last code without line end", kHeader + "40000,1,    ,X\r\n" + Codes(39999) + "123"},
        {"last code with CR only", kHeader + "40000,1,    ,X\r\n" + Codes(39999) + "123\r"},
        {"not END: trailing space", kHeader + "32000,1,    ,X\r\n" + Codes(31000) + "END \r\n" + Codes(2000)},
        {"not END: two CRs", kHeader + "32000,1,    ,X\r\n" + Codes(31000) + "END\r\r\n" + Codes(2000)},
        {"not END: lower case", kHeader + "32000,1,    ,X\r\n" + Codes(31000) + "end\r\n" + Codes(2000)},
        {"not END: ENDX", kHeader + "32000,1,    ,X\r\n" + Codes(31000) + "ENDX\r\n" + Codes(2000)},
        {"not END: leading space", kHeader + "32000,1,    ,X\r\n" + Codes(31000) + " END\r\n" + Codes(2000)},
        {"empty lines", kHeader + "35000,1,    ,X\r\n" + Codes(15000) + "\r\n\n\r\n" + Codes(20000)},
        {"lines that are not numbers",
         kHeader + "31000,1,    ,X\r\nx\r\n+\r\n-\r\n 12abc\r\n" + Codes(30996)},
        {"long lines: spaces, then digits", kHeader + "30003,1,    ,X\r\n" + longSpaces + "42\r\n" +
                                                Codes(30000) + longSpaces + "9\r\n" + longDigits + "\r\n"},
        {"long line: 4095 spaces, CR",
         kHeader + "30001,1,    ,X\r\n" + Codes(30000) + std::string(4095, ' ') + "5\r\n"},
        {"long line: CR at 4096",
         kHeader + "30001,1,    ,X\r\n" + Codes(30000) + std::string(4095, '3') + "\r\r\n"},
        {"codes beyond 32 bits",
         kHeader + "30002,1,    ,X\r\n" + Codes(30000) + "99999999999\r\n-99999999999\r\n"},
        {"NUL bytes", kHeader + "30002,1,    ,X\r\n" + Codes(30000) + std::string("1\0002\r\n", 5) +
                          std::string("\0\r\n", 3)},
        {"negative count", kHeader + "-5,1,    ,X\r\n" + Codes(10) + "END\r\n"},
        {"count with a sign and junk", kHeader + "+31000x,1\r\n" + Codes(31000) + "END\r\n"},
        {"no count line", kHeader},
        {"header cut in line 5", kHeader + "3100"},
        {"header cut in line 3", "P,101\r\nADC\r\nCh"},
        {"no format mark", "P,100\r\nA\r\nB\r\nC\r\n3,1\r\n1\r\n2\r\n3\r\nEND\r\n"},
        {"empty file", ""},
        {"count far above 32 bits", kHeader + "99999999999,1\r\n" + Codes(31000) + "END\r\n"},
    };
    return table;
}

TEST(DataFileSkim, ReadsWhatTheForwardReaderReadsOnEveryFileOfTheTable) {
    for (const FileCase& file : Table()) {
        for (const std::int32_t capacity : {1, 1000, 30000}) {
            // Blocks of 1 and 3 bytes split lines, END and the CR LF pairs at many places, while a
            // block of 1048576 bytes is larger than each of these files. The result must not
            // depend on where the blocks fall.
            for (const std::size_t block :
                 {std::size_t{1}, std::size_t{3}, std::size_t{4096}, std::size_t{1} << 20}) {
                EXPECT_EQ(Compare(file.bytes, capacity, block), "")
                    << file.name << ", capacity " << capacity << ", blocks of " << block;
            }
        }
    }
}

// Files made of random lines, with END, empty, long and broken lines and
// either line end anywhere, cut anywhere.
TEST(DataFileSkim, ReadsWhatTheForwardReaderReadsOnRandomFiles) {
    // A fixed start value makes every run build the same files, so the round number in a failure
    // is enough to find the case again.
    std::uint64_t state = 4870;
    auto next = [&state](std::uint64_t n) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The low bits of such a generator repeat after short periods, so the upper 31 bits are
        // used. The results lie between 0 and n - 1, and n must not be 0.
        return (state >> 33) % n;
    };
    // END and its near misses, empty lines, text that is no number and lines longer than 4096
    // bytes. The line end is added later, so "END" plus CR followed by a bare LF is a true END
    // line, and with CR LF it is not.
    const std::vector<std::string> odd = {"END",
                                          "END\r",
                                          "END ",
                                          "",
                                          "\r",
                                          "x",
                                          "  -17",
                                          "+",
                                          std::string(4100, ' ') + "8",
                                          std::string(4200, '5'),
                                          "END\r\r",
                                          "ENDEND"};
    for (int round = 0; round < 300; ++round) {
        // The announced count runs from -3 to 36 and the number of lines from 0 to 44, so either
        // may be the larger, and zero and negative counts occur as well.
        std::string bytes = kHeader + std::to_string(static_cast<int>(next(40)) - 3) + ",1,    ,X\r\n";
        const int lines = static_cast<int>(next(45));
        for (int i = 0; i < lines; ++i) {
            // About one line in five is an odd one; the others are codes from -1000 to 1000.
            const std::string text =
                next(5) == 0 ? odd[next(odd.size())] : std::to_string(static_cast<int>(next(2001)) - 1000);
            bytes += text + (next(2) == 0 ? "\r\n" : "\n");
        }
        // A third of the files are cut at a random length from 0 to the full size, so the cut may
        // fall in the header, in a code or between CR and LF.
        if (next(3) == 0) bytes.resize(next(bytes.size() + 1));
        for (const std::int32_t capacity : {1, 5, 1000}) {
            for (const std::size_t block :
                 {std::size_t{1}, std::size_t{2}, std::size_t{5}, std::size_t{64}}) {
                // An assertion, so the first difference ends the test instead of repeating for the
                // remaining sizes and rounds.
                ASSERT_EQ(Compare(bytes, capacity, block), "")
                    << "round " << round << ", capacity " << capacity << ", blocks of " << block;
            }
        }
    }
}

TEST(DataFileSkim, LoadDataFileOfAPathSkimsAndGivesTheForwardResult) {
    TempFolder folder;
    for (const FileCase& file : Table()) {
        const auto path = folder / "case.adc";
        {
            // Binary mode keeps the line ends as the table gives them. The inner scope closes the
            // stream before the load; without it the last bytes could still be in its buffer.
            std::ofstream out(path, std::ios::binary);
            out << file.bytes;
        }
        const Outcome forward = Load([&] {
            std::istringstream in(file.bytes);
            return LoadDataFile(in, "case.adc", 1000);
        });
        // Every case reuses one path, so this also relies on the stream above replacing the
        // previous, perhaps longer, file.
        const Outcome fromPath = Load([&] { return LoadDataFile(path, 1000); });
        EXPECT_EQ(forward.rejected, fromPath.rejected) << file.name;
        EXPECT_EQ(forward.loaded.counts.read, fromPath.loaded.counts.read) << file.name;
        EXPECT_EQ(forward.loaded.counts.notNumbers, fromPath.loaded.counts.notNumbers) << file.name;
        EXPECT_EQ(forward.loaded.capacity, fromPath.loaded.capacity) << file.name;
        EXPECT_EQ(forward.loaded.codes, fromPath.loaded.codes) << file.name;
    }
}

// A stream that cannot be positioned: the skimming reader reads forward.
class NoSeekBuffer : public std::stringbuf {
  public:
    using std::stringbuf::stringbuf;

  protected:
    // With -1 from both overrides, tellg() reports -1 and seekg() sets the fail bit, though the
    // bytes can still be read in order.
    pos_type seekoff(off_type, std::ios_base::seekdir, std::ios_base::openmode) override {
        return pos_type(-1);
    }
    pos_type seekpos(pos_type, std::ios_base::openmode) override { return pos_type(-1); }
};

TEST(DataFileSkim, AStreamThatCannotBePositionedIsReadForward) {
    // 31000 codes are more than the window holds, so the forward read must also drop the oldest
    // 1000 correctly.
    const std::string bytes = kHeader + "31000,1,    ,X\r\n" + Codes(31000) + "END\r\n";
    NoSeekBuffer buffer(bytes);
    std::istream in(&buffer);
    bool readForward = false;
    const LoadedCodes skimmed = LoadDataFileSkimming(in, "x.adc", 1000, 4096, &readForward);
    // Here the flag must be set, the opposite of what Compare() demands for streams that can seek.
    EXPECT_TRUE(readForward);
    EXPECT_EQ(skimmed.counts.read, 31000);
    const Outcome forward = Load([&] {
        std::istringstream plain(bytes);
        return LoadDataFile(plain, "x.adc", 1000);
    });
    // The reference reads the same bytes from an ordinary string stream.
    EXPECT_EQ(skimmed.codes, forward.loaded.codes);
}

}  // namespace

}  // namespace tz4870
