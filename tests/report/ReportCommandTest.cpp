/*
 * Runs the command-line program's report command as a separate process and judges it by exit
 * status, printed text and the files it leaves. Report builds the command line, and the fixture
 * gives each test a temporary folder of its own. Successful runs are checked by reading the PDF or
 * PNG back. Refusals expect status 2 for a wrong command line and 8 for a file that cannot be read
 * or written.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/report/PdfText.h"

namespace tz4870 {

namespace {

namespace fs = std::filesystem;

const fs::path kLog = fs::path(TZ4870_TEST_DATA) / "tz48016c6-log.adc";

// Each argument is quoted separately, so a value with a space such as "Bench 7" arrives as one
// argument.
ProcessRun Report(const std::vector<std::string>& args) {
    std::string command = Quote(TZ4870_CLI) + " report";
    for (const auto& arg : args) command += " " + Quote(arg);
    return RunShell(command);
}

class ReportCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id together with the test name keeps tests apart even when they run at the
        // same time.
        dir = fs::temp_directory_path() / ("tz4870-print-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(ReportCommand, PdfPageCarriesThePartNameAndBothSummaryLines) {
    // The code stays 5243 while the options change what is made of it. In volts it is 5243 x 5 x
    // 2.5 / 65536 = 1.00002. As 18-bit PPM it is 5243 x 1e6 / 262144 = 20000.5. An RMS count of 16
    // instead of 64 moves the noise from 1.3 to 1.32.
    const struct {
        const char* name;
        std::vector<std::string> options;
        const char* pageSize;
        const char* title;
        const char* dcLine;
        const char* samplesLine;
    } cases[] = {
        {"defaults from the file, landscape",
         {},
         "792 x 612 pts (letter)",
         "TZ48016C-6",
         "DC: 5243 (1.00002 Volts), RMS Noise: 1.3, Reference Voltage: 2.5",
         "# Samples: 1000, # RMS Samples: 64, Bin Width: 1, Center Bin: 5243"},
        {"portrait, counts, no histogram",
         {"--portrait", "--units", "counts", "--no-histogram", "--rms-count", "16", "--part", "Bench 7"},
         "612 x 792 pts (letter)",
         "Bench 7",
         "DC: 5243, RMS Noise: 1.32, Reference Voltage: 2.5",
         "# Samples: 1000, # RMS Samples: 16"},
        {"ppm with a fixed centre and wide bins",
         {"--units=ppm", "--bits", "18", "--ref", "4.096", "--bin-width", "4", "--center", "5240"},
         "792 x 612 pts (letter)",
         "TZ48016C-6",
         "DC: 5243 (20000.5 PPM), RMS Noise: 1.3, Reference Voltage: 4.096",
         "# Samples: 1000, # RMS Samples: 64, Bin Width: 4, Center Bin: 5240"},
    };
    for (const auto& c : cases) {
        const fs::path pdf = dir / "page.pdf";
        // One file for every case: each replaces the last.
        std::vector<std::string> args{kLog.string(), "-o", pdf.string(), "--force"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ProcessRun run = Report(args);
        // Ends the test on a failed run, since the file read below could be missing or left over
        // from the previous case.
        ASSERT_EQ(run.status, 0) << c.name << ": " << run.output;
        EXPECT_EQ(PdfInfo(pdf, "Page size"), c.pageSize) << c.name;
        const auto lines = PdfLines(pdf);
        EXPECT_TRUE(Contains(lines, c.title)) << c.name;
        EXPECT_TRUE(Contains(lines, c.dcLine)) << c.name << ::testing::PrintToString(lines);
        EXPECT_TRUE(Contains(lines, c.samplesLine)) << c.name << ::testing::PrintToString(lines);
    }
}

TEST_F(ReportCommand, PngIsTheLetterPageAt300DotsPerInch) {
    for (const bool portrait : {false, true}) {
        // The upper-case ending checks that the output format is chosen without regard to case.
        const fs::path png = dir / "PAGE.PNG";
        std::vector<std::string> args{kLog.string(), "-o", png.string(), "--force"};
        if (portrait) args.push_back("--portrait");
        const ProcessRun run = Report(args);
        ASSERT_EQ(run.status, 0) << run.output;
        std::ifstream in(png, std::ios::binary);
        // Enough of a PNG for its size: 8 signature bytes, the 4-byte length and 4-byte type of
        // the first chunk, then the width at 16 and the height at 20.
        std::array<unsigned char, 24> head{};
        in.read(reinterpret_cast<char*>(head.data()), head.size());
        // The letters follow a first signature byte that is not text, hence the offset of one.
        ASSERT_EQ(std::string(head.begin() + 1, head.begin() + 4), "PNG");
        // PNG stores numbers with the highest byte first: 0, 0, 12, 228 gives 12 x 256 + 228 =
        // 3300. The array is unsigned, so a byte such as 228 does not turn negative when widened.
        auto be32 = [&](int at) {
            return head[at] << 24 | head[at + 1] << 16 | head[at + 2] << 8 | head[at + 3];
        };
        EXPECT_EQ(be32(16), portrait ? 2550 : 3300);
        EXPECT_EQ(be32(20), portrait ? 3300 : 2550);
    }
}

TEST_F(ReportCommand, BadInputIsRefusedWithAReasonAndNoOutput) {
    const fs::path notData = dir / "notes.adc";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // program reads it. It holds a bare number with no header.
    std::ofstream(notData) << "101\r\n";
    const fs::path missingFolder = dir / "no-such-folder" / "page.pdf";
    // The text in the last column need only appear somewhere in the output, so messages can be
    // reworded around it. "--center" comes last on its command line and therefore has no value to
    // take.
    const struct {
        std::vector<std::string> args;
        int status;
        const char* says;
    } cases[] = {
        {{kLog.string(), "-o", (dir / "page.txt").string()}, 2, "must end in .pdf or .png"},
        {{kLog.string()}, 2, "no output file"},
        {{kLog.string(), "-o", (dir / "p.pdf").string(), "--units", "furlongs"}, 2, "--units"},
        {{kLog.string(), "-o", (dir / "p.pdf").string(), "--ref", "11"}, 2, "--ref"},
        {{kLog.string(), "-o", (dir / "p.pdf").string(), "--bits", "sixteen"}, 2, "--bits"},
        {{kLog.string(), "-o", (dir / "p.pdf").string(), "--rms-count", "1"}, 2, "--rms-count"},
        {{kLog.string(), "-o", (dir / "p.pdf").string(), "--bin-width", "0"}, 2, "--bin-width"},
        {{kLog.string(), "-o", (dir / "p.pdf").string(), "--center"}, 2, "--center"},
        {{kLog.string(), "-o", (dir / "p.pdf").string(), "--landscape"}, 2, "unknown option"},
        {{(dir / "missing.adc").string(), "-o", (dir / "p.pdf").string()}, 8, "missing.adc"},
        {{notData.string(), "-o", (dir / "p.pdf").string()}, 8, "is not a data file"},
        {{kLog.string(), "-o", missingFolder.string()}, 8, "no-such-folder"},
    };
    for (const auto& c : cases) {
        const ProcessRun run = Report(c.args);
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
        // A refused run must not leave a file behind. The folder is shared by all cases, so one
        // stray p.pdf would fail the following ones too.
        EXPECT_FALSE(fs::exists(dir / "p.pdf")) << run.output;
    }
}

}  // namespace

}  // namespace tz4870
