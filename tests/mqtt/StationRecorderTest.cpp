/*
 * Feeds StationRecorder hand-built MQTT topics and JSON payloads, with no broker, and checks what
 * it leaves on disk and prints. The usual path is Start(), some Batch() calls and End() through
 * the fixture's Take(), after which the .adc or .h5 record, the .json account and the two text
 * streams are compared with expected contents. Restarts are played by a second recorder on the
 * same folder, so the first must have stopped, or its process died, before the second is built.
 * The last test runs the fuzz corpus through StationMessageFault() instead.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "datafiles/HdfHandle.h"
#include "datafiles/HdfRecordReader.h"
#include "mqtt/StationRecorder.h"
#include "tests/mqtt/fuzz/StationMessageFuzz.h"

namespace tz4870 {

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the \r\n line ends that the expected texts spell out. A file that can't be
// opened gives an empty string, so a missing record shows up as a failed comparison and not as an
// exception.
std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The run name goes into the JSON unescaped. The part, bits and ref_volts given here must stay in
// step with kHeader, which is compared with records started by Start("r1", 10).
std::string Start(const std::string& run, int announced) {
    return "{\"event\":\"start\",\"run\":\"" + run +
           "\",\"kind\":\"log\",\"host\":\"h\",\"serial\":\"S1\",\"part\":\"TZ48010C-2\",\"bits\":12,"
           "\"span\":1,"
           "\"ref_volts\":4.096,\"announced\":" +
           std::to_string(announced) + ",\"time_utc\":\"2027-01-03T12:00:00.000Z\"}";
}

// `first` is the index in the run of the first code, counted from 0: Batch("r1", 2, {3, 4})
// carries indexes 2 and 3. Many batches use index + 1 as the code, so a value absent from a record
// points at the index that was lost. An empty times_ns means that no times were sent.
std::string Batch(const std::string& run, int first, const std::vector<int>& codes) {
    std::string text = "{\"run\":\"" + run + "\",\"first\":" + std::to_string(first) + ",\"codes\":[";
    for (std::size_t i = 0; i < codes.size(); ++i) text += (i ? "," : "") + std::to_string(codes[i]);
    return text + "],\"times_ns\":[]}";
}

// `codes` is the station's own total, which lets the recorder notice codes missing after the last
// batch. The announced count is fixed at 10 whatever Start() said, so End("r1", "cancelled", 5)
// carries the message "5 of 10 points".
std::string End(const std::string& run, const std::string& result, int codes) {
    return "{\"event\":\"end\",\"run\":\"" + run + "\",\"result\":\"" + result +
           "\",\"codes\":" + std::to_string(codes) + ",\"announced\":10,\"lost\":0,\"message\":\"" +
           std::to_string(codes) + " of 10 points\",\"time_utc\":\"\"}";
}

// What an .adc record holds before its first code, for a run begun with Start("r1", 10). The
// comparisons are byte for byte, so spaces and \r\n count.
const std::string kHeader =
    "TZ48010C-2,101\r\nADC,4096,4.096,0.001,0.0\r\nChanID,0,0,CH0,0-4.096\r\n"
    "0,4.096,0.001,0.0,Volts\r\n10,1,    ,X\r\n";

// Opens the record anew on each call and closes it on return. The vector needs its full length
// before ReadCodes() because it is the buffer to be filled from index 0.
std::vector<std::int32_t> CodesOf(const fs::path& path) {
    const HdfRecordReader record(path);
    std::vector<std::int32_t> codes(static_cast<std::size_t>(record.Count()));
    record.ReadCodes(0, codes);
    return codes;
}

// A whole int64 dataset of the record at `path`.
std::vector<std::int64_t> SeriesOf(const fs::path& path, const char* name) {
    // Locals are destroyed in reverse order, so the dataspace goes first, then the dataset, then
    // the file.
    const HdfHandle file(H5Fopen(path.c_str(), H5F_ACC_RDONLY | H5F_ACC_SWMR_READ, H5P_DEFAULT), H5Fclose);
    const HdfHandle set(H5Dopen2(file.Get(), name, H5P_DEFAULT), H5Dclose);
    const HdfHandle space(H5Dget_space(set.Get()), H5Sclose);
    hsize_t size = 0;
    // Writes one number per dimension into `size`, so the dataset must be one-dimensional.
    H5Sget_simple_extent_dims(space.Get(), &size, nullptr);
    std::vector<std::int64_t> values(size);
    // An empty dataset is left unread, as the vector then has no buffer to offer and the empty
    // result is already right.
    if (size > 0) H5Dread(set.Get(), H5T_NATIVE_INT64, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data());
    return values;
}

// Gives each test a folder tree of its own and the paths at which run r1 of board S1 on host h is
// filed. The recorders in a test share `out` and `err`, so the text of one that stopped is still
// there when its successor is checked.
class StationRecorderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Clears what an earlier process with the same pid may have left after a crash. Only
        // `root` is created, not the records folder inside it.
        fs::remove_all(root);
        fs::create_directories(root);
    }
    // Runs after the test body, when recorders that are its locals have been destroyed and no
    // longer hold files here.
    void TearDown() override { fs::remove_all(root); }

    void Take(StationRecorder& recorder, const std::string& channel, const std::string& payload) {
        recorder.Take("lab/h/S1/" + channel, payload);
    }

    // The pid and the test name keep tests that run at the same time in separate processes apart.
    // current_test_info() is null outside a running test, so the fixture can only be built by
    // gtest. The members below are derived from this one and must stay declared after it.
    fs::path root =
        fs::temp_directory_path() / ("tz4870-recorder-" + std::to_string(::getpid()) + "-" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // One level below `root`, so that a file written outside the records still lands where a test
    // can find it.
    fs::path folder = root / "records";
    fs::path data = folder / "h" / "S1" / "r1.adc";
    fs::path account = folder / "h" / "S1" / "r1.json";
    std::ostringstream out;
    std::ostringstream err;
};

// Messages delivered twice are written once, codes that never came and a gap
// the station announced are both gaps, in the account and on stderr, and the
// end makes the file what the station's log is.
TEST_F(StationRecorderTest, CodesInOrderDuplicatesSkippedGapsCountedAndTheEndWritten) {
    StationRecorder recorder(folder, out, err);
    Take(recorder, "run", Start("r1", 10));
    Take(recorder, "codes", Batch("r1", 0, {1, 2, 3}));
    Take(recorder, "codes", Batch("r1", 0, {1, 2, 3}));
    // Overlaps what is held: index 2 is already written, so only the 4 at index 3 is new and the
    // next index expected becomes 4.
    Take(recorder, "codes", Batch("r1", 2, {3, 4}));
    // The station itself reports indexes 4 and 5 as lost, which moves the next expected index to
    // 6.
    Take(recorder, "codes", "{\"run\":\"r1\",\"first\":4,\"gap\":2,\"codes\":[],\"times_ns\":[]}");
    // Starts at 7 while 6 is expected, so index 6 is a gap that the recorder has to find by
    // itself.
    Take(recorder, "codes", Batch("r1", 7, {8}));
    // The total of 10 against a next index of 8 makes indexes 8 and 9 missing too.
    Take(recorder, "run", End("r1", "complete", 10));
    EXPECT_EQ(Read(data), kHeader + "1\r\n2\r\n3\r\n4\r\n8\r\nEND\r\n");
    const std::string json = Read(account);
    EXPECT_NE(json.find("\"result\":\"complete\""), std::string::npos) << json;
    // Gaps that touch are joined: 4 and 5 from the station and 6 from the jump become one gap of 3
    // from 4 on. The tail is the second, 2 from 8 on, which gives 5 missing codes in 2 gaps.
    EXPECT_NE(json.find("\"gap_first\":[4,8],\"gap_count\":[3,2]"), std::string::npos) << json;
    EXPECT_NE(json.find("\"missing\":5"), std::string::npos) << json;
    EXPECT_EQ(out.str(),
              "h/S1/r1.adc: recording\nh/S1/r1.adc: complete: 10 of 10 points; 5 codes missing in 2 gaps\n");
    // Here the joined gap is still told in two lines, as each part was met. The two codes missing
    // at the end appear only in the closing line on `out`.
    EXPECT_EQ(err.str(),
              "h/S1/r1.adc: 2 codes missing from 4 on (lost by the station)\nh/S1/r1.adc: 1 code missing "
              "from 6 on\n");
    // Nothing after the end changes the file.
    Take(recorder, "codes", Batch("r1", 8, {9, 10}));
    EXPECT_EQ(Read(data), kHeader + "1\r\n2\r\n3\r\n4\r\n8\r\nEND\r\n");
}

// A recorder that stops leaves its runs marked incomplete; the next one on
// the folder resumes them where the files end, a line cut by a crash taken
// off, and the gaps told before are kept.
TEST_F(StationRecorderTest, ARestartedRecorderResumesTheRunItLeft) {
    {
        StationRecorder recorder(folder, out, err);
        Take(recorder, "run", Start("r1", 10));
        // Begins at index 1, so index 0 is a gap from the outset. The file then holds 2 codes
        // while the next index is 3, and a resumed recorder has to tell these two numbers apart.
        Take(recorder, "codes", Batch("r1", 1, {2, 3}));
        recorder.Stop();
    }
    EXPECT_NE(Read(account).find("\"result\":\"incomplete\""), std::string::npos);
    // The temporary stream is closed at the end of this statement, so the stray byte is on disk
    // before the next recorder opens the file.
    std::ofstream(data, std::ios::app | std::ios::binary) << "4";  // cut mid-line
    StationRecorder again(folder, out, err);
    // No start is sent again: the run is picked up from what is on disk. Index 2 is already held
    // and is skipped, and the codes 4 and 5 go in at indexes 3 and 4. The total of 5 in the end
    // message then adds no gap.
    Take(again, "codes", Batch("r1", 2, {3, 4, 5}));
    Take(again, "run", End("r1", "cancelled", 5));
    EXPECT_EQ(Read(data), kHeader + "2\r\n3\r\n4\r\n5\r\n") << "cancelled: no END, as a log";
    const std::string json = Read(account);
    EXPECT_NE(json.find("\"result\":\"cancelled\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"gap_first\":[0],\"gap_count\":[1]"), std::string::npos) << json;
    EXPECT_NE(out.str().find("h/S1/r1.adc: resumed after 2 codes\n"), std::string::npos) << out.str();
}

// An HDF5 record takes the codes batch by batch, duplicates once, the gaps
// as datasets; a recorder stopped and started again reopens it and goes on;
// `complete` is set only by a complete end.
TEST_F(StationRecorderTest, AnHdfRecordHoldsTheCodesAndGapsAndResumesAfterARestart) {
    const fs::path record = folder / "h" / "S1" / "r1.h5";
    {
        // The fourth argument selects HDF5 records. The account is still r1.json, but no .adc file
        // is written.
        StationRecorder recorder(folder, out, err, true);
        Take(recorder, "run", Start("r1", 10));
        Take(recorder, "codes", Batch("r1", 0, {1, 2}));
        Take(recorder, "codes", Batch("r1", 0, {1, 2}));
        // Index 2 is expected and 4 arrives, so indexes 2 and 3 form the gap (2, 2). The record
        // now has 4 codes and the next index is 6.
        Take(recorder, "codes", Batch("r1", 4, {5, 6}));
        recorder.Stop();
    }
    EXPECT_EQ(CodesOf(record), (std::vector<std::int32_t>{1, 2, 5, 6}));
    const RecordInfo info = HdfRecordReader(record).Info();
    EXPECT_FALSE(info.complete);
    EXPECT_EQ(info.serial, "S1");
    EXPECT_EQ(info.part, "TZ48010C-2");
    EXPECT_EQ(info.startUtc, "2027-01-03T12:00:00.000Z");
    EXPECT_EQ(info.announced, 10);
    EXPECT_FALSE(fs::exists(data));

    StationRecorder again(folder, out, err, true);
    // Index 6 is exactly what the stopped recorder expected next, so no gap may appear at the
    // seam. Had it resumed from the 4 codes held instead, it would report indexes 4 and 5 as
    // missing.
    Take(again, "codes", Batch("r1", 6, {7, 8, 9}));
    Take(again, "run", End("r1", "complete", 10));
    EXPECT_EQ(CodesOf(record), (std::vector<std::int32_t>{1, 2, 5, 6, 7, 8, 9}));
    EXPECT_TRUE(HdfRecordReader(record).Info().complete);
    // The gap from before the restart is kept, and the end adds (9, 1), since 10 codes were taken
    // and the last batch stopped at index 8.
    EXPECT_EQ(SeriesOf(record, "gap_first"), (std::vector<std::int64_t>{2, 9}));
    EXPECT_EQ(SeriesOf(record, "gap_count"), (std::vector<std::int64_t>{2, 1}));
    // One time for each of the 7 codes held, so the two datasets keep the same length even when a
    // batch brings no times.
    EXPECT_EQ(SeriesOf(record, "times_ns"), std::vector<std::int64_t>(7, 0)) << "none sent: 0";
    EXPECT_NE(out.str().find("h/S1/r1.h5: resumed after 4 codes\n"), std::string::npos) << out.str();
    const std::string json = Read(account);
    EXPECT_NE(json.find("\"result\":\"complete\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"gap_first\":[2,9],\"gap_count\":[2,1]"), std::string::npos) << json;
}

// A recorder that died without closing its record (HDF5 then refuses to
// write it again) is continued in RUN_2.h5: together the two hold the run.
TEST_F(StationRecorderTest, AnHdfRecordLeftOpenByADeadRecorderIsContinuedInASecondFile) {
    // The child has its own copy of the fixture, so what its recorder prints never reaches the
    // parent's `out` or `err`. Only the files are shared.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Allocated and never deleted, so that no destructor can close the record before the child
        // exits.
        auto* recorder = new StationRecorder(folder, out, err, true);
        Take(*recorder, "run", Start("r1", 10));
        Take(*recorder, "codes", Batch("r1", 0, {1, 2}));
        // A batch a second later is flushed with those before it.
        ::usleep(1100 * 1000);
        Take(*recorder, "codes", Batch("r1", 2, {3}));
        ::_exit(0);  // as a kill: nothing closed
    }
    int status = 0;
    // The child must be gone before the next recorder opens the folder, or two processes would
    // have the record open at once.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    StationRecorder again(folder, out, err, true);
    Take(again, "codes", Batch("r1", 3, {4, 5}));
    Take(again, "run", End("r1", "complete", 5));
    const fs::path first = folder / "h" / "S1" / "r1.h5";
    const fs::path second = folder / "h" / "S1" / "r1_2.h5";
    EXPECT_EQ(CodesOf(first), (std::vector<std::int32_t>{1, 2, 3}));
    // The second file begins at index 3 of the run and holds only what came after the restart.
    EXPECT_EQ(CodesOf(second), (std::vector<std::int32_t>{4, 5}));
    EXPECT_FALSE(HdfRecordReader(first).Info().complete);
    EXPECT_TRUE(HdfRecordReader(second).Info().complete);
    EXPECT_EQ(HdfRecordReader(second).Info().serial, "S1");
    // The count is that of the whole run so far, the 3 codes in the first file, and not of the new
    // file, which starts empty.
    EXPECT_NE(out.str().find("h/S1/r1_2.h5: resumed after 3 codes\n"), std::string::npos) << out.str();
    const std::string json = Read(account);
    EXPECT_NE(json.find("\"message\":\"5 of 10 points; continued in r1_2.h5 after a recorder stopped "
                        "without closing the record\""),
              std::string::npos)
        << json;
    // The account covers both files: 3 codes and 2 codes make 5, with nothing missing between
    // them.
    EXPECT_NE(json.find("\"codes\":5,\"missing\":0"), std::string::npos) << json;
}

// Cancelled or failed, a record is not complete.
TEST_F(StationRecorderTest, AnHdfRecordOfARunNotCompleteSaysSo) {
    for (const std::string result : {"cancelled", "failed"}) {
        // A folder for each result, so that the second pass starts run r1 afresh and doesn't meet
        // the files of the first.
        StationRecorder recorder(folder / result, out, err, true);
        Take(recorder, "run", Start("r1", 10));
        Take(recorder, "codes", Batch("r1", 0, {1, 2}));
        Take(recorder, "run", End("r1", result, 2));
        const fs::path record = folder / result / "h" / "S1" / "r1.h5";
        // The recorder still exists at this point, so the record must be readable as soon as the
        // end has been taken.
        EXPECT_FALSE(HdfRecordReader(record).Info().complete) << result;
        EXPECT_EQ(CodesOf(record), (std::vector<std::int32_t>{1, 2})) << result;
    }
}

// The station's last will ends its open run as incomplete, and so does a
// later run of the same board; a run whose start never came is still filed.
TEST_F(StationRecorderTest, AStationGoneOfflineOrANewRunLeavesTheOpenRunIncomplete) {
    StationRecorder recorder(folder, out, err);
    // No start is sent in this test; the part and bits that a header needs come from the status
    // message.
    Take(recorder, "status", "{\"state\":\"logging\",\"part\":\"TZ48010C-2\",\"bits\":12,\"run\":\"r1\"}");
    Take(recorder, "codes", Batch("r1", 0, {5, 6}));
    // A batch for r2 while r1 is open closes r1 with the 2 codes it has. The offline status then
    // finds r2 open with 1 code.
    Take(recorder, "codes", Batch("r2", 0, {7}));
    Take(recorder, "status", "{\"state\":\"offline\",\"part\":\"TZ48010C-2\",\"bits\":12,\"run\":\"\"}");
    EXPECT_NE(
        Read(account).find("\"result\":\"incomplete\",\"message\":\"a later run of the board began before "
                           "this one's end arrived after 2 codes\""),
        std::string::npos)
        << Read(account);
    EXPECT_NE(
        Read(folder / "h" / "S1" / "r2.json").find("\"message\":\"the station went offline after 1 code\""),
        std::string::npos);
    // 15 characters are the part's 10, ",101" and the \r. The part shows that r2 was given a
    // header although no start or logging status named that run.
    EXPECT_EQ(Read(folder / "h" / "S1" / "r2.adc").substr(0, 15), "TZ48010C-2,101\r");
}

// Whatever anyone publishes on a subscribed topic stays inside the folder
// and leaves the recorder running; every such message is counted.
TEST_F(StationRecorderTest, HostileMessagesAreIgnoredAndNeverWriteOutsideTheFolder) {
    // One byte over the limit, the smallest payload that must be refused for its size.
    const std::string big(StationMessageParser::kMaxPayload + 1, ' ');
    // Each pair must be refused on its own. Among them are names that would climb out of the
    // folder, control characters behind JSON escapes, a code of 2^32, which needs more than 32
    // bits, one time for two codes, and a bits value of 31, just above the highest accepted, 30.
    const std::vector<std::pair<std::string, std::string>> hostile = {
        {"lab/../S1/codes", Batch("r1", 0, {1})},
        {"lab/h/../codes", Batch("r1", 0, {1})},
        {"lab/h/S1/codes", Batch("../../x", 0, {1})},
        {"lab/h/S1/codes", Batch("a/b", 0, {1})},
        {"lab/h/S1/codes", Batch(".", 0, {1})},
        {"lab/h/S1/codes", "{\"run\":\"r\\u0000x\",\"first\":0,\"codes\":[1]}"},
        {"lab/h/S1/codes", "{\"run\":\"r\\nx\",\"first\":0,\"codes\":[1]}"},
        {"lab/h\x01/S1/run", Start("r1", 1)},
        {"lab/h/S1/codes", "{\"run\":\"r1\",\"first\":-1,\"codes\":[1]}"},
        {"lab/h/S1/codes", "{\"run\":\"r1\",\"first\":0,\"codes\":[4294967296]}"},
        {"lab/h/S1/codes", "{\"run\":\"r1\",\"first\":0,\"codes\":[1,2],\"times_ns\":[1]}"},
        {"lab/h/S1/codes", "{\"run\":\"r1\",\"first\":0,\"codes\":[[1]]}"},
        {"lab/h/S1/codes", "{\"run\":\"r1\",\"first\":0,\"codes\":[1.5]}"},
        {"lab/h/S1/codes", "{\"run\":\"r1\",\"first\":0,\"codes\":[1"},
        {"lab/h/S1/codes", big},
        {"lab/h/S1/run", "{\"event\":\"start\",\"run\":\"r1\",\"bits\":99}"},
        {"lab/h/S1/run", "{\"event\":\"start\",\"run\":\"r1\",\"bits\":31}"},
        {"lab/h/S1/run", "{\"event\":\"explode\",\"run\":\"r1\"}"},
        {"lab/h/S1/status", "not json"},
        {"lab/h/S1/nothing", "{}"},
        {"S1", "{}"},
    };
    StationRecorder recorder(folder, out, err);
    for (const auto& [topic, payload] : hostile) recorder.Take(topic, payload);
    // Exact equality matters: a smaller count would mean that one of the messages was accepted or
    // dropped without being counted.
    EXPECT_EQ(recorder.Ignored(), static_cast<std::int64_t>(hostile.size())) << err.str();
    EXPECT_FALSE(fs::exists(folder / "h")) << "nothing was filed";
    // A path that climbed out of the records by one level would show up as a second entry beside
    // `folder`.
    for (const auto& entry : fs::directory_iterator(root)) EXPECT_EQ(entry.path(), folder);
    EXPECT_EQ(err.str().find('\x01'), std::string::npos) << "no control character reaches the terminal";

    // A part name that would end the header's line or add a field.
    recorder.Take(
        "lab/h/S1/run",
        "{\"event\":\"start\",\"run\":\"r1\",\"part\":\"X\\r\\nEND,101\",\"bits\":12,\"announced\":1}");
    // The \r, the \n and the comma each become an underscore, so the name stays one field on one
    // line. The 16 characters are the 10 of the changed name, ",101" and the line end.
    EXPECT_EQ(Read(data).substr(0, 16), "X__END_101,101\r\n");
}

// Replays the stored fuzz inputs as an ordinary test. Each file is a topic, a newline and a
// payload, and an empty result from StationMessageFault() means that no rule was broken.
TEST(StationMessageCorpus, EverySeedHoldsTheRecorderRules) {
    int seeds = 0;
    for (const auto& entry : fs::directory_iterator(TZ4870_FUZZ_CORPUS)) {
        const std::string bytes = Read(entry.path());
        EXPECT_EQ(StationMessageFault(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), "")
            << entry.path();
        ++seeds;
    }
    // Without this an empty corpus folder would pass, having checked nothing.
    EXPECT_GT(seeds, 0);
}

}  // namespace

}  // namespace tz4870
