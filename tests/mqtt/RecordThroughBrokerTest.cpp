#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "datafiles/HdfRecordReader.h"
#include "tests/mqtt/TestBroker.h"
#include "tests/tools/ChildProcess.h"

namespace tz4870 {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
constexpr auto kLimit = std::chrono::seconds(60);
const std::string kBoards =
    "TZ4870_SIMULATE=part=TZ48016C-6;seed=1|part=TZ48010C-2;seed=2|part=TZ48018C-8;seed=3";

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The one run the recorder filed for `serial` (on this host) as `extension`.
fs::path RecordOf(const fs::path& records, const std::string& serial, const std::string& extension) {
    for (const auto& entry : fs::recursive_directory_iterator(records))
        if (entry.path().parent_path().filename() == serial && entry.path().extension() == extension)
            return entry.path();
    return {};
}

std::vector<std::int32_t> CodesOf(const fs::path& path) {
    const HdfRecordReader record(path);
    std::vector<std::int32_t> codes(static_cast<std::size_t>(record.Count()));
    record.ReadCodes(0, codes);
    return codes;
}

bool CompleteRecord(const fs::path& path) {
    return HdfRecordReader(path).Info().complete;
}

// Each case for both formats (the parameter: "h5" or "adc"); the stations
// log in the same format, so that the recorder's file is compared with
// theirs.
class RecordThroughBroker : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // `named`: the folder of the records as the command line names it.
    std::unique_ptr<ChildProcess> StartRecorder(const fs::path& named = {}) {
        auto recorder = std::make_unique<ChildProcess>(
            std::vector<std::string>{TZ4870_CLI, "record", "--from", broker.Url(), "-o",
                                     (named.empty() ? records : named).string(), "--format", GetParam()},
            std::vector<std::string>{});
        LinesUntil(*recorder, "Recording tz4870/+/+/+ from " + broker.Url());
        // A new session subscribes as the broker acknowledges the connection,
        // well within this; a kept one is subscribed already.
        std::this_thread::sleep_for(200ms);
        return recorder;
    }

    // Lines of the recorder's standard output until one holds `text`.
    static std::string LinesUntil(ChildProcess& recorder, const std::string& text) {
        std::string lines;
        while (const auto line = recorder.ReadLine(kLimit)) {
            lines += *line + "\n";
            if (line->find(text) != std::string::npos) return lines;
        }
        ADD_FAILURE() << "no line with \"" << text << "\" in:\n" << lines << recorder.err;
        return lines;
    }

    std::unique_ptr<ChildProcess> Station(const std::string& serial, const fs::path& file, int points,
                                          const std::string& period, const std::string& environment) {
        return std::make_unique<ChildProcess>(
            std::vector<std::string>{TZ4870_CLI, "log", "-o", file.string(), "--points",
                                     std::to_string(points), "--period", period, "--device", serial,
                                     "--publish", broker.Url()},
            std::vector<std::string>{environment});
    }

    bool Hdf() const { return GetParam() == "h5"; }
    std::string Extension() const { return "." + GetParam(); }
    fs::path RecordOf(const std::string& serial) const {
        return tz4870::RecordOf(records, serial, Extension());
    }
    // The recorder's run equals the station's own log: byte for byte (.adc),
    // code for code and complete (.h5).
    void ExpectSameRun(const fs::path& recorded, const fs::path& logged) const {
        if (!Hdf()) {
            EXPECT_EQ(Read(recorded), Read(logged)) << recorded;
            return;
        }
        EXPECT_EQ(CodesOf(recorded), CodesOf(logged)) << recorded;
        EXPECT_TRUE(CompleteRecord(recorded)) << recorded;
    }

    fs::path folder = fs::temp_directory_path() /
                      ("tz4870-record-" + std::to_string(::getpid()) + "-" + GetParam() + "-" +
                       std::to_string(::testing::UnitTest::GetInstance()->current_test_info()->line()));
    fs::path records = folder / "records";
    TestBroker broker;
};

// Three boards logged at once by their own publishers: the recorder files
// each run exactly as its station's log, header and END included.
TEST_P(RecordThroughBroker, TheRecordersFilesEqualTheStationsFiles) {
    auto recorder = StartRecorder();
    std::vector<std::unique_ptr<ChildProcess>> stations;
    const std::vector<std::string> serials = {"HXSIM0001", "HXSIM0002", "HXSIM0003"};
    for (const std::string& serial : serials)
        stations.push_back(
            Station(serial, folder / (serial + Extension()), 3000, "0", kBoards + ";clock=virtual"));
    for (auto& station : stations) ASSERT_EQ(station->Wait(kLimit), 0) << station->err;
    std::string lines;
    for (int ended = 0; ended < 3; ++ended) lines += LinesUntil(*recorder, ": complete: 3000 of 3000 points");
    recorder->Signal(SIGTERM);
    ASSERT_EQ(recorder->Wait(kLimit), 0) << recorder->err;
    for (const std::string& serial : serials) {
        const fs::path recorded = RecordOf(serial);
        ASSERT_FALSE(recorded.empty()) << serial << "\n" << lines;
        ExpectSameRun(recorded, folder / (serial + Extension()));
        const std::string account = Read(fs::path(recorded).replace_extension(".json"));
        EXPECT_NE(account.find("\"result\":\"complete\""), std::string::npos) << account;
        EXPECT_NE(account.find("\"missing\":0"), std::string::npos) << account;
    }
}

// Three boards on two publishers, one command publishing two boards: the
// recorder still files every board's run exactly as its station's log.
TEST_P(RecordThroughBroker, ThreeBoardsOnTwoPublishersAreFiledAsTheirLogs) {
    auto recorder = StartRecorder();
    const std::string environment = kBoards + ";clock=virtual";
    ChildProcess two(
        {TZ4870_CLI, "log", "-o", (folder / ("{serial}" + Extension())).string(), "--points", "3000",
         "--period", "0", "--device", "HXSIM0001", "--device", "HXSIM0002", "--publish", broker.Url()},
        {environment});
    auto one = Station("HXSIM0003", folder / ("HXSIM0003" + Extension()), 3000, "0", environment);
    ASSERT_EQ(two.Wait(kLimit), 0) << two.err;
    ASSERT_EQ(one->Wait(kLimit), 0) << one->err;
    std::string lines;
    for (int ended = 0; ended < 3; ++ended) lines += LinesUntil(*recorder, ": complete: 3000 of 3000 points");
    recorder->Signal(SIGTERM);
    ASSERT_EQ(recorder->Wait(kLimit), 0) << recorder->err;
    for (const std::string serial : {"HXSIM0001", "HXSIM0002", "HXSIM0003"}) {
        const fs::path recorded = RecordOf(serial);
        ASSERT_FALSE(recorded.empty()) << serial << "\n" << lines;
        ExpectSameRun(recorded, folder / (serial + Extension()));
    }
}

// The broker keeps the recorder's session while it is away: restarted mid-run
// it resumes the file and loses nothing.
TEST_P(RecordThroughBroker, ARecorderRestartedMidRunLosesNothing) {
    auto recorder = StartRecorder();
    const fs::path logged = folder / ("station" + Extension());
    auto station = Station("HXSIM0002", logged, 1500, "1", kBoards);
    LinesUntil(*recorder, ": recording");
    std::this_thread::sleep_for(300ms);
    recorder->Signal(SIGTERM);
    ASSERT_EQ(recorder->Wait(kLimit), 0) << recorder->err;
    EXPECT_NE(recorder->out.find(": incomplete: the recorder stopped after"), std::string::npos)
        << recorder->out;
    std::this_thread::sleep_for(300ms);
    ASSERT_FALSE(station->Wait(0ms)) << "the run ended before the restart; make it longer";

    // The same folder by another name is the same session.
    recorder = StartRecorder(folder / "." / "records");
    LinesUntil(*recorder, ": resumed after");
    ASSERT_EQ(station->Wait(kLimit), 0) << station->err;
    LinesUntil(*recorder, ": complete: 1500 of 1500 points");
    recorder->Signal(SIGTERM);
    ASSERT_EQ(recorder->Wait(kLimit), 0) << recorder->err;
    const fs::path recorded = RecordOf("HXSIM0002");
    ExpectSameRun(recorded, logged);
    EXPECT_NE(Read(fs::path(recorded).replace_extension(".json")).find("\"gap_first\":[],"),
              std::string::npos);
}

// A station killed mid-run: its will (retained offline) marks the run
// incomplete; the file holds the codes that reached the broker, in order,
// without END.
TEST_P(RecordThroughBroker, AStationKilledMidRunLeavesAnIncompleteFile) {
    auto recorder = StartRecorder();
    const fs::path logged = folder / ("station" + Extension());
    auto station = Station("HXSIM0003", logged, 1000000, "1", kBoards);
    LinesUntil(*recorder, ": recording");
    std::this_thread::sleep_for(500ms);
    station->Signal(SIGKILL);
    station->Wait(kLimit);
    LinesUntil(*recorder, ": incomplete: the station went offline after");
    recorder->Signal(SIGTERM);
    ASSERT_EQ(recorder->Wait(kLimit), 0) << recorder->err;

    const fs::path recorded = RecordOf("HXSIM0003");
    if (Hdf()) {
        EXPECT_FALSE(CompleteRecord(recorded));
        const std::vector<std::int32_t> mine = CodesOf(recorded);
        const std::vector<std::int32_t> theirs = CodesOf(logged);
        ASSERT_GT(mine.size(), 20u);
        // Both hold the run's first codes in order; either may hold more.
        const std::size_t common = std::min(mine.size(), theirs.size());
        EXPECT_TRUE(
            std::equal(mine.begin(), mine.begin() + static_cast<std::ptrdiff_t>(common), theirs.begin()));
    } else {
        const std::string mine = Read(recorded);
        const std::string theirs = Read(logged);
        ASSERT_GT(mine.size(), 200u);
        EXPECT_EQ(mine.find("END"), std::string::npos);
        // Both hold the run's first codes in order; either may hold more.
        const std::size_t common = std::min(mine.rfind('\n'), theirs.rfind('\n')) + 1;
        EXPECT_EQ(mine.substr(0, common), theirs.substr(0, common));
    }
    const std::string account = Read(fs::path(recorded).replace_extension(".json"));
    EXPECT_NE(account.find("\"result\":\"incomplete\",\"message\":\"the station went offline after"),
              std::string::npos)
        << account;
}

TEST_P(RecordThroughBroker, BadOptionsAndAnUnwritableFolderAreSaid) {
    const std::string file = (folder / "plain").string();
    std::ofstream(file) << "x";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string said;
    };
    const std::vector<Case> cases = {
        {{"-o", records.string()}, 2, "--from URL is required"},
        {{"--from", broker.Url()}, 2, "-o DIR is required"},
        {{"--from", "mqtt://u:secret@host", "-o", records.string()}, 2, "--from:"},
        {{"--from", broker.Url(), "-o", records.string(), "--format", "csv"}, 2, "--format takes h5 or adc"},
        {{"--from", broker.Url(), "-o", file, "--format", GetParam()}, 8, "plain"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv = {TZ4870_CLI, "record"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        ChildProcess record(argv, {});
        EXPECT_EQ(record.Wait(kLimit), c.status) << c.said << ": " << record.err;
        EXPECT_NE(record.err.find(c.said), std::string::npos) << record.err;
        EXPECT_EQ(record.err.find("secret"), std::string::npos)
            << "a password is never shown: " << record.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, RecordThroughBroker, ::testing::Values("h5", "adc"),
                         [](const auto& format) { return format.param; });

}  // namespace

}  // namespace tz4870
