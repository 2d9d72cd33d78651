#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "acquisition/CodeBatch.h"
#include "datafiles/DataFileHeader.h"
#include "mqtt/JsonMessage.h"
#include "mqtt/StationMessages.h"
#include "mqtt/StationRecorder.h"
#include "tests/datafiles/TempFolder.h"

namespace tz4870 {

namespace {

std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every file under `root`, relative to it.
std::vector<std::string> FilesUnder(const std::filesystem::path& root) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file()) files.push_back(std::filesystem::relative(entry.path(), root).string());
    std::sort(files.begin(), files.end());
    return files;
}

class StationRecorderTest : public ::testing::Test {
  protected:
    RunInfo Run() const {
        RunInfo run;
        run.id = "20270103T112300.123Z";
        run.kind = RunInfo::Kind::Log;
        run.serial = "HX000042";
        run.part = "TZ48016C-6";
        run.bits = 16;
        run.spanFactor = 5;
        run.refVoltage = 4.096;
        run.announced = 6;
        return run;
    }
    void Send(const std::string& kind, const std::string& payload) {
        recorder.OnMessage("lab/pc1/HX000042/" + kind, payload);
    }
    void Codes(std::int64_t first, std::vector<std::int32_t> codes) {
        CodeBatch batch;
        batch.run = std::make_shared<RunInfo>(Run());
        batch.first = first;
        batch.codes = codes;
        batch.stampsNs.assign(codes.size(), 1);
        Send("codes", StationMessages::Codes(batch));
    }
    std::filesystem::path Record() const {
        return folder / "records" / "pc1" / "HX000042" / "20270103T112300.123Z.adc";
    }

    TempFolder folder;
    std::vector<std::string> said;
    StationRecorder recorder{folder / "records", "lab",
                             [this](const std::string& line) { said.push_back(line); }};
};

// A run filed as its station logged it: the log's header, every code once
// and in order (a broker's redelivery skipped), END.
TEST_F(StationRecorderTest, FilesARunAsTheStationLoggedIt) {
    Send("run", StationMessages::RunStart(Run(), "pc1"));
    Codes(0, {1, 2, 3});
    Codes(1, {2, 3});  // redelivered
    Codes(3, {4, 5, 6});
    EXPECT_FALSE(std::filesystem::exists(Record())) << "only whole records take their name";
    RunEnd end;
    end.codes = 6;
    Send("run", StationMessages::RunEnd(Run(), end, 0, "6 of 6 points", 0));

    const auto header = DataFileHeader::ForLog(L"TZ48016C-6", 16, 4.096, 5.0, 6).Format();
    EXPECT_EQ(Read(Record()), header + "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\nEND\r\n");
    EXPECT_EQ(FilesUnder(folder / "records"),
              std::vector<std::string>{"pc1/HX000042/20270103T112300.123Z.adc"});
    EXPECT_EQ(recorder.RunsFiled(), 1);
}

// Codes that never came are listed beside the file; a station that dies
// leaves its run without END, under its name.
TEST_F(StationRecorderTest, GapsAreListedAndADeadStationsRunIsFiledIncomplete) {
    Send("run", StationMessages::RunStart(Run(), "pc1"));
    Codes(0, {1, 2});
    Send("codes", StationMessages::Gap(Run().id, 2, 3));
    Codes(5, {6});
    Codes(8, {9});
    Send("status", StationMessages::Status("offline", "TZ48016C-6", 16, "", "", 0));

    const auto header = DataFileHeader::ForLog(L"TZ48016C-6", 16, 4.096, 5.0, 6).Format();
    EXPECT_EQ(Read(Record()), header + "1\r\n2\r\n6\r\n9\r\n");
    auto gaps = Record();
    gaps.replace_extension(".gaps");
    EXPECT_EQ(Read(gaps), "2,3\n6,2\n");
}

// Whatever a message says, nothing is written outside the records' folder
// and nothing crashes: hostile topics and payloads are refused and counted.
TEST_F(StationRecorderTest, HostileTopicsAndPayloadsWriteNothing) {
    const std::pair<std::string, std::string> hostile[] = {
        {"lab/../HX/run", StationMessages::RunStart(Run(), "x")},
        {"lab/pc1/../run", StationMessages::RunStart(Run(), "x")},
        {"lab/pc1/HX/extra/run", StationMessages::RunStart(Run(), "x")},
        {"lab/pc1/HX/run", R"({"event":"start","run":"../../../etc/passwd"})"},
        {"lab/pc1/HX/run", R"({"event":"start","run":"..")"},
        {"lab/pc1/HX/run", R"({"event":"start","run":"a/b"})"},
        {"lab/pc1/HX/run", R"({"event":"start","run":"a\u0000b"})"},
        {"lab/pc1/HX/run", R"({"event":"start","run":"r","nested":{"a":1}})"},
        {"lab/pc1/HX/run", R"({"event":"start","run":"r"} trailing)"},
        {"lab/pc1/HX/run", R"({"event":"start","run":"r\ud800"})"},
        {"lab/pc1/HX/codes", R"({"run":"r","first":0,"codes":[1,2,99999999999999999999]})"},
        {"lab/pc1/HX/codes", R"({"run":"r","first":-5,"codes":[1]})"},
        {"lab/pc1/HX/codes", std::string(100, '[')},
        {"lab/pc1/HX/status", ""},
    };
    for (const auto& [topic, payload] : hostile) recorder.OnMessage(topic, payload);
    EXPECT_TRUE(!std::filesystem::exists(folder / "records") || FilesUnder(folder / "records").empty());
    EXPECT_EQ(FilesUnder(folder.operator/("")).size(), 0u);
    EXPECT_GE(recorder.Refused(), 10);
}

TEST(JsonMessage, ReadsWhatAStationWritesAndNothingElse) {
    const auto message =
        JsonMessage::Parse(R"( {"run":"r\u00e9\n","first":12,"codes":[-3, 0,7],"rate_hz":2.5e3,"x":null} )");
    ASSERT_TRUE(message);
    EXPECT_EQ(message->Text("run"), "r\xc3\xa9\n");
    EXPECT_EQ(message->Whole("first"), 12);
    ASSERT_NE(message->Wholes("codes"), nullptr);
    EXPECT_EQ(*message->Wholes("codes"), (std::vector<std::int64_t>{-3, 0, 7}));
    EXPECT_EQ(message->Number("rate_hz"), 2500.0);
    EXPECT_FALSE(message->Whole("rate_hz"));
    for (const char* bad : {"", "{", "[]", R"({"a":})", R"({"a":[1.5]})", R"({"a":1e999})", R"({"a":"\x"})",
                            "{\"a\":\"\x01\"}", R"({"a":1}{)", R"({a:1})"})
        EXPECT_FALSE(JsonMessage::Parse(bad)) << bad;
}

}  // namespace

}  // namespace tz4870
