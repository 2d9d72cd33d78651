/*
 * Checks, call by call, what DataCapture says to its USB driver when it is constructed, reset,
 * read from and drained. The scripted driver answers reads from a list of replies, reports queue
 * lengths from a second list, and writes each call into a log as a line of text, with unprintable
 * bytes spelled out as escapes. A test usually builds a link, which uses up a banner and an
 * identification and clears the log, then scripts the replies, makes its calls and compares the
 * log. Counts of opens and closes show that no handle is leaked or closed twice.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "acquisition/DataCapture.h"
#include "acquisition/Exceptions.h"
#include "tests/acquisition/ScriptedUsbDriver.h"

namespace tz4870 {

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

const std::string kBanner = ScriptedUsbDriver::Padded("USBSPI,HX814,FW2.1,");
const std::string kBlock = "write \\x80\\x80\\x80\\x80\\x80\\x80\\x80\\n";

// The comma after the board ends that field, so the padding behind it does not become part of the
// board's name.
std::string Ident(const std::string& part, const std::string& board) {
    return ScriptedUsbDriver::Padded(part + ",J4471-A," + board + ",");
}

// The exchanges of a reset that succeeds at the first attempt, with nothing to drain and a whole
// answer waiting at the first look at the queue. The last read asks for 6 bytes, the length of
// "hello" and its line feed. Tests that expect more insert it by position: the drain's reads
// belong at index 6, before the longer time-outs are set.
std::vector<std::string> ResetExchange(const std::string& serial) {
    return {"close", "sleep 100", "open " + serial, "timeouts 50 50", "write Z", "read 50", "timeouts 300 50",
            kBlock,  "purge 3",   "write \\x81",    "sleep 300",      "queue",   "read 6"};
}

class DataCaptureExchange : public ::testing::Test {
  protected:
    std::shared_ptr<ScriptedUsbDriver> driver = std::make_shared<ScriptedUsbDriver>();

    // Construction takes both replies, and clearing the log afterwards leaves a test with its own
    // exchanges only. Replies for the calls under test have to be set after this.
    std::unique_ptr<DataCapture> Build(const std::string& part, const std::string& board = "HX7001A") {
        driver->replies = {kBanner, Ident(part, board)};
        auto capture = std::make_unique<DataCapture>(driver);
        driver->log.clear();
        return capture;
    }
};

TEST_F(DataCaptureExchange, ConstructionProbesThenIdentifiesOnFreshSettings) {
    driver->replies = {kBanner, Ident("TZ48010C-2", "HX7001A")};
    DataCapture capture(driver);
    EXPECT_THAT(driver->log, ElementsAre("open SER1", "purge 3", "timeouts 50 50", "chars 10 1 0 0",
                                         "write i\\n", "read 50", "write I\\n", "read 50"));
    EXPECT_TRUE(capture.IsOpen());
    EXPECT_EQ(capture.GetPartName(), L"TZ48010C-2");
    EXPECT_EQ(capture.SerialNumber(), "SER1");
}

TEST_F(DataCaptureExchange, ShortProbeReplyIsRetriedOnceAfterAReset) {
    // The six bytes of "USBSPI" are a short answer to the probe. The empty reply ends the reset's
    // drain, the hello ends the reset, and the banner answers the second probe.
    driver->replies = {"USBSPI", "", "hello\n", kBanner, Ident("TZ48015C-1", "HX7002A")};
    DataCapture capture(driver);
    std::vector<std::string> expected = {"open SER1",      "purge 3",    "timeouts 50 50",
                                         "chars 10 1 0 0", "write i\\n", "read 50"};
    const auto reset = ResetExchange("SER1");
    expected.insert(expected.end(), reset.begin(), reset.end());
    expected.insert(expected.end(), {"write i\\n", "read 50", "write I\\n", "read 50"});
    EXPECT_THAT(driver->log, ElementsAreArray(expected));
    EXPECT_EQ(capture.PartCode(), 5);
}

TEST_F(DataCaptureExchange, ProbeShortTwiceSkipsTheDeviceClosed) {
    driver->serials = {"SER1", "SER2"};
    // The first device takes the first four replies: a short probe, the drain, the hello and a
    // second short probe. The banner is therefore the second device's.
    driver->replies = {"USB", "", "hello\n", "USBSPI,", kBanner, Ident("TZ48010C-2", "HX7001A")};
    DataCapture capture(driver);
    EXPECT_EQ(capture.SerialNumber(), "SER2");
    // One close comes from the reset and one from giving the device up. With three opens in all,
    // that leaves just the second device's handle open.
    EXPECT_EQ(std::count(driver->log.begin(), driver->log.end(), "close"), 2);
    EXPECT_EQ(driver->closes, driver->opens - 1);
}

TEST_F(DataCaptureExchange, OnlyTheDeviceAnsweringAsControllerIsUsed) {
    driver->serials = {"SER1", "SER2"};
    // This reply has its full length but the wrong text, so it is no case for a retry: the close
    // follows the first read directly, without a reset.
    driver->replies = {ScriptedUsbDriver::Padded("ATI0 OK"), kBanner, Ident("TZ48036C-1", "HX7012A")};
    DataCapture capture(driver);
    EXPECT_EQ(capture.SerialNumber(), "SER2");
    EXPECT_EQ(capture.PartCode(), 9);
    EXPECT_THAT(std::vector<std::string>(driver->log.begin(), driver->log.begin() + 8),
                ElementsAre("open SER1", "purge 3", "timeouts 50 50", "chars 10 1 0 0", "write i\\n",
                            "read 50", "close", "open SER2"));
}

TEST_F(DataCaptureExchange, SerialNumberTooLongForItsFieldIsSkipped) {
    driver->serials = {"ABCDEFGHIJKL", "SER2"};
    driver->replies = {kBanner, Ident("TZ48010C-2", "HX7001A")};
    DataCapture capture(driver);
    EXPECT_EQ(capture.SerialNumber(), "SER2");
}

struct IdentCase {
    std::string reply;
    // Otherwise the line number the exception must carry, which tells the kinds of refusal apart;
    // the span is then not looked at.
    int line;  // 0: accepted
    double span;
};

class IdentificationReply : public DataCaptureExchange, public ::testing::WithParamInterface<IdentCase> {};

TEST_P(IdentificationReply, FieldsDecideBoardAndSpan) {
    driver->replies = {kBanner, GetParam().reply};
    if (GetParam().line == 0) {
        DataCapture capture(driver);
        EXPECT_DOUBLE_EQ(capture.SpanFactor(), GetParam().span);
        return;
    }
    try {
        DataCapture capture(driver);
        FAIL() << "constructed";
    } catch (const NoDaughterBoardException& error) {
        EXPECT_EQ(error.LineNumber(), GetParam().line);
        // The destructor does not run for an object whose constructor threw, so the handle has to
        // be closed on the way out.
        EXPECT_EQ(driver->closes, driver->opens);
    }
}

// An accepted reply needs a part name and a second field starting with J4471; the letter after it
// does not matter. The board's name counts as a whole: HX7026B gives a span of 4, while HX7026BX
// or no board at all gives 2. Missing or wrong fields raise 177, and so does a zero byte, which
// ends the text before the first comma. A malformed part name, or a control or non-ASCII character
// in a field, raises 165. The string with the zero byte is given its length, 28, as it would
// otherwise end there; 21 spaces and the line feed make it 50.
INSTANTIATE_TEST_SUITE_P(
    Replies, IdentificationReply,
    ::testing::Values(
        IdentCase{Ident("TZ48076C-1", "HX7026B"), 0, 4.0}, IdentCase{Ident("TZ48076C-1", "HX7026BX"), 0, 2.0},
        IdentCase{ScriptedUsbDriver::Padded("TZ48076C-1,J4471-Q,HX7026B,more,fields"), 0, 4.0},
        IdentCase{ScriptedUsbDriver::Padded("TZ48076C-1,J4471-A"), 0, 2.0},
        IdentCase{ScriptedUsbDriver::Padded("TZ48076C-1,J447-A,HX7026B,"), 177, 0},
        IdentCase{ScriptedUsbDriver::Padded("TZ48076C-1"), 177, 0},
        IdentCase{std::string("TZ48076C-1\0,J4471-A,HX7026B,", 28) + std::string(21, ' ') + "\n", 177, 0},
        IdentCase{ScriptedUsbDriver::Padded(",J4471-A,HX7026B,"), 177, 0},
        IdentCase{Ident("TZ4801XC-1", "HX7001A"), 165, 0}, IdentCase{Ident("TZ4801", "HX7001A"), 165, 0},
        IdentCase{Ident("TZ48010C-", "HX7001A"), 165, 0},
        IdentCase{Ident("TZ48076C-1\r\n", "HX7026B"), 165, 0},
        IdentCase{Ident("TZ48076C-1\x1b[2J", "HX7026B"), 165, 0},
        IdentCase{Ident("TZ48\t76C-1", "HX7026B"), 165, 0},
        IdentCase{Ident("TZ48076C-1\x7f", "HX7026B"), 165, 0},
        IdentCase{Ident("TZ48076C-1\x9b", "HX7026B"), 165, 0},
        IdentCase{Ident("TZ48076C-1", "HX7026B\a"), 165, 0}));

TEST_F(DataCaptureExchange, ResetReopensDrainsAndResynchronises) {
    auto capture = Build("TZ48010C-2");
    driver->replies = {std::string(50, 'Q'), std::string(50, 'Q'), "", "hello\n"};
    capture->Reset();
    auto expected = ResetExchange("SER1");
    // Two reads that come back full are each followed by another, and the empty third ends the
    // drain. The ordinary sequence already has one read, so two are added.
    expected.insert(expected.begin() + 6, {"read 50", "read 50"});
    EXPECT_THAT(driver->log, ElementsAreArray(expected));
    EXPECT_TRUE(capture->IsOpen());
}

TEST_F(DataCaptureExchange, ResetPollsTheQueueAtMostThreeMoreTimes) {
    auto capture = Build("TZ48010C-2");
    driver->replies = {"", "hello\n"};
    // The count never reaches the 6 bytes of a hello, so all three further looks are used up. The
    // read is made all the same, and its answer decides.
    driver->queueCounts = {0, 2, 4, 5};
    capture->Reset();
    const std::vector<std::string> tail(driver->log.end() - 9, driver->log.end());
    EXPECT_THAT(tail, ElementsAre("sleep 300", "queue", "sleep 100", "queue", "sleep 100", "queue",
                                  "sleep 100", "queue", "read 6"));
}

TEST_F(DataCaptureExchange, HelloOnSecondAttemptFollowsOnePlusThirtyThreeBlocks) {
    auto capture = Build("TZ48010C-2");
    driver->replies = {"", "hellp\n", "hello\n"};
    capture->Reset();
    // The first attempt sends one block and the second 33 more, 34 in all. The drain is not
    // repeated, as the replies hold a single empty one.
    EXPECT_EQ(std::count(driver->log.begin(), driver->log.end(), kBlock), 34);
    EXPECT_TRUE(capture->IsOpen());
}

TEST_F(DataCaptureExchange, NoHelloInThreeAttemptsClosesAndRaises329) {
    auto capture = Build("TZ48010C-2");
    // After the empty reply for the drain come three near misses: no line feed, a capital O, and
    // all capitals. The hello has to match exactly.
    driver->replies = {"", "hello", "hellO\nx", "HELLO\n"};
    try {
        capture->Reset();
        FAIL() << "reset succeeded";
    } catch (const ResetException& error) {
        EXPECT_EQ(error.LineNumber(), 329);
        EXPECT_STREQ(error.what(), "Error reseting device");
    }
    // One block for the first attempt and 33 for each of the other two: 1 + 33 + 33 = 67.
    EXPECT_EQ(std::count(driver->log.begin(), driver->log.end(), kBlock), 67);
    EXPECT_FALSE(capture->IsOpen());
    // Destroyed before counting, so that a second close of the handle the failed reset already
    // closed would show.
    capture.reset();
    EXPECT_EQ(driver->closes, driver->opens);
}

TEST_F(DataCaptureExchange, ReopenFailureInResetRaises327) {
    auto capture = Build("TZ48010C-2");
    // Set after Build, whose own open has succeeded, so it is the reopening inside the reset that
    // fails.
    driver->failOpensFrom = 1;
    try {
        capture->Reset();
        FAIL() << "reset succeeded";
    } catch (const ResetException& error) {
        EXPECT_EQ(error.LineNumber(), 327);
        EXPECT_STREQ(error.SourceName(), "DataCapture");
    }
    EXPECT_FALSE(capture->IsOpen());
    capture.reset();
    // The reset closed the only handle there was; the destructor must not close it again.
    EXPECT_EQ(driver->closes, 1);
}

// Another thread's stop, arriving during the k-th wait of a reset.
class StopDuringWait : public ScriptedUsbDriver {
  public:
    LinkStop stop;
    int stopAtSleep = 0;
    void SleepMs(const std::string& serialNumber, std::uint32_t ms) override {
        ScriptedUsbDriver::SleepMs(serialNumber, ms);
        // The request is made on the resetting thread itself, inside the wait, so it lands at the
        // same point in each run. Counting starts at 1, so a stopAtSleep of 0 never matches.
        if (++sleeps == stopAtSleep) stop.Request();
    }

  private:
    int sleeps = 0;
};

struct StopCase {
    int stopAtSleep;
    // The end of the log, up to and including the last call the reset may make.
    std::vector<std::string> lastExchanges;
};

class StoppedReset : public ::testing::TestWithParam<StopCase> {};

// The wait the stop comes in is the last thing the reset does (but for
// reopening a device it had closed); the link stays open and usable.
TEST_P(StoppedReset, EndsAtTheWaitTheStopComesIn) {
    auto driver = std::make_shared<StopDuringWait>();
    driver->replies = {kBanner, Ident("TZ48010C-2", "HX7001A")};
    DataCapture capture(driver);
    capture.SetStop(&driver->stop);
    driver->log.clear();
    driver->stopAtSleep = GetParam().stopAtSleep;
    // An empty queue each time keeps the reset polling, so that the later waits are reached.
    driver->queueCounts = {0, 0, 0, 0};
    EXPECT_THROW(capture.Reset(), StoppedException);
    const auto& expected = GetParam().lastExchanges;
    ASSERT_GE(driver->log.size(), expected.size());
    EXPECT_THAT(
        std::vector<std::string>(driver->log.end() - static_cast<long>(expected.size()), driver->log.end()),
        ElementsAreArray(expected));
    EXPECT_TRUE(capture.IsOpen());

    // The stop lasts until it is cleared. The second reset then has to run to its end on the same
    // link, with a whole hello waiting at the first look.
    driver->stop.Clear();
    driver->stopAtSleep = 0;
    driver->replies = {"", "hello\n"};
    driver->queueCounts = {6};
    capture.Reset();
    EXPECT_TRUE(capture.IsOpen());
}

// The waits in order are the 100 ms after the close, the 300 ms after the resynchronisation byte
// and three of 100 ms between looks at the queue. A stop in the first still lets the device be
// opened again, since the link must stay open; in the others nothing follows the wait.
INSTANTIATE_TEST_SUITE_P(Waits, StoppedReset,
                         ::testing::Values(StopCase{1, {"close", "sleep 100", "open SER1"}},
                                           StopCase{2, {"write \\x81", "sleep 300"}},
                                           StopCase{3, {"sleep 300", "queue", "sleep 100"}},
                                           StopCase{5, {"queue", "sleep 100", "queue", "sleep 100"}}));

TEST(StoppedResetBefore, AStopAlreadyRequestedSendsNoResynchronisation) {
    auto driver = std::make_shared<StopDuringWait>();
    driver->replies = {kBanner, Ident("TZ48010C-2", "HX7001A")};
    DataCapture capture(driver);
    capture.SetStop(&driver->stop);
    driver->stop.Request();
    driver->log.clear();
    EXPECT_THROW(capture.Reset(), StoppedException);
    // No block may go out, for the controller would be left in the middle of a resynchronisation
    // that nobody completes.
    EXPECT_EQ(std::count(driver->log.begin(), driver->log.end(), kBlock), 0);
    EXPECT_TRUE(capture.IsOpen());
}

struct SampleCase {
    // What successive reads return, one piece for each read; the code is compared only for an
    // accepted reply.
    std::vector<std::string> pieces;
    bool accepted;
    std::int32_t code;
};

class SampleReply : public DataCaptureExchange, public ::testing::WithParamInterface<SampleCase> {};

TEST_P(SampleReply, IsAcceptedOnlyWhole) {
    auto capture = Build("TZ48015C-1", "HX7002A");
    driver->replies.assign(GetParam().pieces.begin(), GetParam().pieces.end());
    if (GetParam().accepted) {
        EXPECT_EQ(capture->ReadSample(), GetParam().code);
        EXPECT_TRUE(capture->IsOpen());
        return;
    }
    try {
        capture->ReadSample();
        FAIL() << "sample accepted";
    } catch (const ReadDataException& error) {
        EXPECT_EQ(error.LineNumber(), 259);
        EXPECT_STREQ(error.what(), "Error while reading data");
    }
    EXPECT_FALSE(capture->IsOpen());
    // A reply may arrive in two pieces, but a third read is never made, so a silent or slow device
    // cannot hold the caller for long.
    EXPECT_LE(std::count_if(driver->log.begin(), driver->log.end(),
                            [](const std::string& entry) { return entry.rfind("read", 0) == 0; }),
              2);
    capture.reset();
    EXPECT_EQ(driver->closes, 1);
}

// A reply is four hexadecimal digits in either case and a line feed. 7FF8 is 32760, and divided by
// 8 that is 4095; 8008 is 32776, which gives 4097, and without its top bit, 4096, the code is 1.
// An empty first read is made good by the second, but an empty second read ends the attempt even
// if the rest would have come. A space or a zero byte among the digits is refused too.
INSTANTIATE_TEST_SUITE_P(
    Replies, SampleReply,
    ::testing::Values(SampleCase{{"7FF8\n"}, true, 4095}, SampleCase{{"7ff8\n"}, true, 4095},
                      SampleCase{{"7F", "F8\n"}, true, 4095}, SampleCase{{"", "8008\n"}, true, 1},
                      SampleCase{{"7FF8"}, false, 0}, SampleCase{{"7F", "F8"}, false, 0},
                      SampleCase{{"7F", "", "F8\n"}, false, 0}, SampleCase{{"7FF8\r"}, false, 0},
                      SampleCase{{"7FF80\n"}, false, 0}, SampleCase{{"7FG8\n"}, false, 0},
                      SampleCase{{" 7F8\n"}, false, 0},
                      SampleCase{{std::string("7F\0"
                                              "8\n",
                                              5)},
                                 false,
                                 0},
                      SampleCase{{}, false, 0}));

// This part answers with six digits and a line feed, 7 bytes; once 3 have come, the second read
// asks for 4. FFFFC0 is eighteen one bits followed by six zeros, and the ones taken as a signed
// number are -1.
TEST_F(DataCaptureExchange, SampleReadAsksForTheMissingBytesOnly) {
    auto capture = Build("TZ48018C-8", "HX7010A");
    driver->replies = {"FFF", "FC0\n"};
    EXPECT_EQ(capture->ReadSample(), -1);
    EXPECT_THAT(driver->log, ElementsAre("write xRRRXZ", "read 7", "read 4"));
}

// With six samples left, four commands go out at once. After two replies only two are owed, half
// the depth, so the last two commands follow and make up the six. When two are owed again, both
// remaining samples have been asked for and nothing is sent. The last reply is read without a look
// at the queue, as only one is owed.
TEST_F(DataCaptureExchange, ReadAheadTopsUpAtHalfAndSendsNothingPastTheEnd) {
    auto capture = Build("TZ48015C-1", "HX7002A");
    capture->SetReadAhead(4);
    driver->replies.assign(6, "7FF8\n");
    for (int left = 6; left > 0; --left) EXPECT_EQ(capture->ReadSample(left), 4095);
    EXPECT_THAT(driver->log, ElementsAre("write xRRXZxRRXZxRRXZxRRXZ", "queue", "read 5", "queue", "read 5",
                                         "write xRRXZxRRXZ", "queue", "read 5", "queue", "read 5", "queue",
                                         "read 5", "read 5"));
}

TEST_F(DataCaptureExchange, ReadAheadOfOneIsTheOneCommandOneReplyExchange) {
    auto capture = Build("TZ48018C-8", "HX7010A");
    capture->SetReadAhead(1);
    driver->replies = {"FFFFC0\n", "FFF", "FC0\n"};
    EXPECT_EQ(capture->ReadSample(), -1);
    EXPECT_EQ(capture->ReadSample(), -1);
    // Nothing is owed after a whole exchange, so the discard must not touch the driver.
    capture->DiscardReadAhead();
    EXPECT_THAT(driver->log, ElementsAre("write xRRRXZ", "read 7", "write xRRRXZ", "read 7", "read 4"));
}

TEST_F(DataCaptureExchange, DiscardReadsTheRepliesStillOwedOnce) {
    auto capture = Build("TZ48015C-1", "HX7002A");
    capture->SetReadAhead(8);
    driver->replies = {"7FF8\n"};
    capture->ReadSample();
    // One of eight replies has been read, so seven of 5 bytes are owed, 35 in one read. The script
    // has none left to give, and the link stays open all the same. The second call finds nothing
    // owed and reads nothing.
    capture->DiscardReadAhead();
    capture->DiscardReadAhead();
    std::string eightCommands;
    for (int i = 0; i < 8; ++i) eightCommands += "xRRXZ";
    EXPECT_THAT(driver->log, ElementsAre("write " + eightCommands, "queue", "read 5", "read 35"));
    EXPECT_TRUE(capture->IsOpen());
}

// All commands of a burst go out in one write, so they make one line of the log.
std::string Commands(int count) {
    std::string commands;
    for (int i = 0; i < count; ++i) commands += "xRRXZ";
    return "write " + commands;
}

// With several replies owed, the link asks how much has arrived and reads
// every whole reply owed in one read; less than a whole one is waited for on
// its own, as one command at a time would.
struct ArrivedCase {
    int readAhead;
    std::size_t queued;
    std::string firstRead;
};

void PrintTo(const ArrivedCase& c, std::ostream* os) {
    *os << "read-ahead " << c.readAhead << ", " << c.queued << " bytes queued";
}

class ArrivedReplies : public DataCaptureExchange, public ::testing::WithParamInterface<ArrivedCase> {};

TEST_P(ArrivedReplies, AreReadWholeAndOnlyAsFarAsOwed) {
    auto capture = Build("TZ48015C-1", "HX7002A");
    capture->SetReadAhead(GetParam().readAhead);
    driver->queueCounts = {GetParam().queued};
    // Eight replies, 40 bytes, enough for the largest read among the cases.
    driver->replies = {"7FF8\n8008\n7FF8\n8008\n7FF8\n8008\n7FF8\n8008\n"};
    EXPECT_EQ(capture->ReadSample(), 4095);
    EXPECT_THAT(driver->log, ElementsAre(Commands(GetParam().readAhead), "queue", GetParam().firstRead));
}

// Of 17 bytes, three whole replies are read and the 2 bytes over are left for later. With 4 or 0
// bytes queued there is no whole reply, and a read of 5 waits for one. With two replies owed, 10
// bytes are read even if 50 are queued, since the rest answers no command.
INSTANTIATE_TEST_SUITE_P(Queues, ArrivedReplies,
                         ::testing::Values(ArrivedCase{8, 17, "read 15"}, ArrivedCase{8, 40, "read 40"},
                                           ArrivedCase{8, 4, "read 5"}, ArrivedCase{8, 0, "read 5"},
                                           ArrivedCase{2, 50, "read 10"}),
                         [](const auto& info) {
                             // GoogleTest takes only letters, digits and underscores in a test's
                             // name, so the text from PrintTo cannot serve here.
                             return "Depth" + std::to_string(info.param.readAhead) + "_Queued" +
                                    std::to_string(info.param.queued);
                         });

TEST_F(DataCaptureExchange, RepliesReadTogetherAreDecodedInTurnWhileCommandsGoOutAsBefore) {
    auto capture = Build("TZ48015C-1", "HX7002A");
    capture->SetReadAhead(8);
    // The first read brings three codes, and the next two calls are served from them without
    // touching the driver. The fourth finds nothing queued and waits for one reply. By the fifth
    // only four are owed, half of eight, so four commands go out before 10 bytes bring the last
    // two codes.
    driver->queueCounts = {17, 0, 10};
    driver->replies = {"7FF8\n8008\n7FF8\n", "8008\n", "7FF8\n8008\n"};
    std::vector<std::int32_t> codes;
    for (int i = 0; i < 6; ++i) codes.push_back(capture->ReadSample());
    EXPECT_THAT(codes, ElementsAre(4095, 1, 4095, 1, 4095, 1));
    EXPECT_THAT(driver->log, ElementsAre(Commands(8), "queue", "read 15", "queue", "read 5", Commands(4),
                                         "queue", "read 10"));
    EXPECT_TRUE(capture->IsOpen());
}

// A fault inside replies read together: the codes before it come out one by
// one, the faulty reply raises what it raises alone, and a reply the read cut
// short gets one more read for its missing bytes.
struct BulkFaultCase {
    std::string name;
    std::vector<std::string> pieces;
    std::vector<std::int32_t> codes;
    bool raises;
};

void PrintTo(const BulkFaultCase& c, std::ostream* os) {
    *os << c.name;
}

class BulkReply : public DataCaptureExchange, public ::testing::WithParamInterface<BulkFaultCase> {};

TEST_P(BulkReply, FaultsStopAtTheReplyTheyHit) {
    auto capture = Build("TZ48015C-1", "HX7002A");
    capture->SetReadAhead(8);
    // Fifteen bytes are three whole replies, so the first read covers all the codes the test asks
    // for.
    driver->queueCounts = {15};
    driver->replies.assign(GetParam().pieces.begin(), GetParam().pieces.end());
    std::vector<std::int32_t> codes;
    bool raised = false;
    try {
        while (codes.size() < 3) codes.push_back(capture->ReadSample());
    } catch (const ReadDataException& error) {
        raised = true;
        EXPECT_EQ(error.LineNumber(), 259);
        EXPECT_STREQ(error.what(), "Error while reading data");
    }
    EXPECT_EQ(codes, GetParam().codes);
    EXPECT_EQ(raised, GetParam().raises);
    EXPECT_EQ(capture->IsOpen(), !GetParam().raises);
    // The read comes third, after the commands and the look at the queue.
    EXPECT_EQ(driver->log.at(2), "read 15");
}

// Replies are cut every 5 bytes, so in LongFirst the extra digit stands where the first line feed
// belongs and no code comes out at all. In CutThenCompleted the second reply has 2 of its 5 bytes;
// the next read brings the other 3, and the third reply is fetched on its own. If that extra read
// brings nothing, the cut reply raises, even when its line feed alone is missing.
INSTANTIATE_TEST_SUITE_P(
    Faults, BulkReply,
    ::testing::Values(BulkFaultCase{"Whole", {"7FF8\n8008\n7FF8\n"}, {4095, 1, 4095}, false},
                      BulkFaultCase{"GarbledSecond", {"7FF8\n7FG8\n7FF8\n"}, {4095}, true},
                      BulkFaultCase{"NoLineFeedThird", {"7FF8\n8008\n7FF8\r"}, {4095, 1}, true},
                      BulkFaultCase{"LongFirst", {"7FF80\n8008\n7FF8"}, {}, true},
                      BulkFaultCase{
                          "CutThenCompleted", {"7FF8\n80", "08\n", "7FF8\n"}, {4095, 1, 4095}, false},
                      BulkFaultCase{"CutThenSilent", {"7FF8\n80", ""}, {4095}, true},
                      BulkFaultCase{"CutShortOfTheLineFeed", {"7FF8\n8008"}, {4095}, true}),
    [](const auto& info) { return info.param.name; });

// Replies already read count as read: a discard asks only for the rest.
struct DiscardCase {
    int readAhead;
    std::size_t queued;
    std::vector<std::string> discardReads;
};

void PrintTo(const DiscardCase& c, std::ostream* os) {
    *os << "read-ahead " << c.readAhead << ", " << c.queued << " bytes queued";
}

class DiscardAfterBulk : public DataCaptureExchange, public ::testing::WithParamInterface<DiscardCase> {};

TEST_P(DiscardAfterBulk, ReadsOnlyWhatIsStillOwed) {
    auto capture = Build("TZ48015C-1", "HX7002A");
    capture->SetReadAhead(GetParam().readAhead);
    driver->queueCounts = {GetParam().queued};
    driver->replies = {"7FF8\n8008\n7FF8\n8008\n"};
    EXPECT_EQ(capture->ReadSample(), 4095);
    // Cleared so that the log shows the discard's reads and nothing of the sample before it.
    driver->log.clear();
    capture->DiscardReadAhead();
    EXPECT_EQ(driver->log, GetParam().discardReads);
    EXPECT_TRUE(capture->IsOpen());
}

// At depth 8, 15 bytes hold three replies, which leaves five owed, 25 bytes. In the other two
// cases the first read took every reply owed, so the discard reads nothing, although codes not yet
// handed out were still held.
INSTANTIATE_TEST_SUITE_P(Depths, DiscardAfterBulk,
                         ::testing::Values(DiscardCase{8, 15, {"read 25"}}, DiscardCase{2, 10, {}},
                                           DiscardCase{4, 20, {}}),
                         [](const auto& info) {
                             return "Depth" + std::to_string(info.param.readAhead) + "_Queued" +
                                    std::to_string(info.param.queued);
                         });

}  // namespace

}  // namespace tz4870
