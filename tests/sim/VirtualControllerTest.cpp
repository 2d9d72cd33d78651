/*
 * Sends command bytes to VirtualController and checks the reply bytes and the moment they arrive.
 * The clock is simulated: Receive takes the time of sending in microseconds, Available and
 * ArrivalOf tell how much has arrived by a given time and when a given byte arrives, and Take
 * removes what has arrived. A test therefore moves on by passing a later time, not by waiting. The
 * fault tests go through the same steps with a fault key in the configuration.
 */
#include <gtest/gtest.h>

#include <string>

#include "sim/VirtualController.h"

namespace tz4870 {

namespace {

class VirtualControllerTest : public ::testing::Test {
  protected:
    // The time in microseconds at which Send delivers its bytes. It stands still until a test
    // moves it.
    std::int64_t now = 0;

    static VirtualController Make(const std::string& configuration) {
        return VirtualController(SimulationConfig::Parse(configuration));
    }
    static std::string All(VirtualController& controller) {
        char buffer[256];
        // Takes at 1000 s, long after even a late reply has arrived, so what was sent at time 0
        // comes out whole, up to 256 bytes. The bytes are removed, and the next call sees only
        // newer replies.
        const std::size_t n = controller.Take(buffer, sizeof buffer, 1'000'000'000);
        return std::string(buffer, n);
    }
    void Send(VirtualController& controller, const std::string& bytes) {
        controller.Receive(bytes.data(), bytes.size(), now);
    }
};

TEST_F(VirtualControllerTest, ProbeAndIdentificationAreFiftyBytesAfterADelay) {
    auto controller = Make("part=TZ48036C-1");
    Send(controller, "i");
    // The command is complete only with the newline, and it may reach the controller in two
    // separate deliveries.
    Send(controller, "\n");
    EXPECT_EQ(controller.Available(now), 0u);
    EXPECT_EQ(controller.ArrivalOf(50), VirtualController::kReplyDelayUs);
    EXPECT_EQ(controller.Available(VirtualController::kReplyDelayUs), 50u);
    const std::string banner = All(controller);
    // The fields take 19 bytes with their commas; 30 blanks and the newline fill the reply up to
    // 50.
    EXPECT_EQ(banner, "USBSPI,HX814,FW2.1," + std::string(30, ' ') + "\n");
    Send(controller, "I\n");
    const std::string ident = All(controller);
    EXPECT_EQ(ident, "TZ48036C-1,J4471-A,HX7012A," + std::string(22, ' ') + "\n");
}

TEST_F(VirtualControllerTest, ReadCommandGetsTwoDigitsPerR) {
    // The voltage is one code of 312.5 µV below zero, so the reply is -1 in 16-bit two's
    // complement, FFFF. A third R reads one byte beyond the code and gets 00.
    auto controller = Make("part=TZ48016C-6;noise=0;volts=-0.0003125");
    Send(controller, "xRRXZ");
    EXPECT_EQ(All(controller), "FFFF\n");
    Send(controller, "xRRRXZ");
    EXPECT_EQ(All(controller), "FFFF00\n");
    EXPECT_EQ(controller.SamplesServed(), 2);
}

TEST_F(VirtualControllerTest, FlushAndStrayBytesGetNoAnswer) {
    auto controller = Make("1");
    Send(controller, "Z\n?iZI\x81xRq");
    EXPECT_EQ(All(controller), "");
}

struct ResyncCase {
    std::string bytes;
    std::string reply;
};

class Resynchronisation : public VirtualControllerTest, public ::testing::WithParamInterface<ResyncCase> {};

TEST_P(Resynchronisation, HelloOnlyAfterAWholeBlock) {
    auto controller = Make("1");
    Send(controller, GetParam().bytes);
    EXPECT_EQ(All(controller), GetParam().reply);
}

// One synchronisation block: exactly seven bytes 0x80 and a newline. With six or eight of them the
// following 0x81 gets no hello, even though the last eight bytes of the longer run look like a
// block.
const std::string kBlock = std::string(7, '\x80') + "\n";

// A block entitles the host to one hello. A Z between the block and the 0x81 cancels it, and a
// second 0x81 without a new block stays unanswered.
INSTANTIATE_TEST_SUITE_P(Sequences, Resynchronisation,
                         ::testing::Values(ResyncCase{kBlock + "\x81", "hello\n"},
                                           ResyncCase{kBlock + kBlock + kBlock + "\x81", "hello\n"},
                                           ResyncCase{std::string(6, '\x80') + "\n\x81", ""},
                                           ResyncCase{std::string(8, '\x80') + "\n\x81", ""},
                                           ResyncCase{kBlock + "Z\x81", ""}, ResyncCase{"\x81", ""},
                                           ResyncCase{kBlock + "\x81\x81", "hello\n"}));

TEST_F(VirtualControllerTest, HelloOnlyOnAttemptKCountedFromTheFlush) {
    // Attempts count from 0, so with hello:1 the first one after the flush is met with silence and
    // the second gets the hello.
    auto controller = Make("fault=hello:1");
    Send(controller, "Z" + kBlock + "\x81");
    EXPECT_EQ(All(controller), "");
    Send(controller, kBlock + "\x81");
    EXPECT_EQ(All(controller), "hello\n");
    Send(controller, "Z" + kBlock + "\x81");
    EXPECT_EQ(All(controller), "");
    controller.Opened();
    Send(controller, kBlock + "\x81" + kBlock + "\x81");
    EXPECT_EQ(All(controller), "hello\n");
}

TEST_F(VirtualControllerTest, SplitReplyFinishesAfterOneReadTimeOut) {
    auto controller = Make("fault=split;noise=0");
    controller.SetReadTimeoutMs(300);
    Send(controller, "xRRXZ");
    EXPECT_EQ(controller.Available(VirtualController::kSampleDelayUs), 2u);
    EXPECT_EQ(controller.Available(300'000), 2u);
    // The last three bytes come at 375 ms, after a first read of 300 ms has timed out and before a
    // second one would at 600 ms. A host that reads once more therefore gets the whole reply.
    EXPECT_EQ(controller.ArrivalOf(5), 375'000);
    EXPECT_EQ(All(controller), "8000\n");
}

TEST_F(VirtualControllerTest, LateReplyMissesBothReads) {
    auto controller = Make("fault=late");
    controller.SetReadTimeoutMs(300);
    Send(controller, "xRRXZ");
    // Even the first byte comes after two reads of 300 ms have run out.
    EXPECT_GT(controller.ArrivalOf(1), 600'000);
}

TEST_F(VirtualControllerTest, RepliesKeepTheirOrder) {
    auto controller = Make("fault=late;noise=0");
    Send(controller, "xRRXZ");
    Send(controller, "i\n");
    EXPECT_EQ(controller.Available(100'000), 0u);
    // The banner must wait behind the late sample, so the host can match replies to commands by
    // their order alone. The 11 characters are the 5 of the sample and the 6 of USBSPI.
    EXPECT_EQ(All(controller).substr(0, 11), "8000\nUSBSPI");
}

struct MalformedCase {
    std::string fault;
    std::string reply;
};

class MalformedSample : public VirtualControllerTest, public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(MalformedSample, ChangesTheReplyAsNamed) {
    auto controller = Make("noise=0;fault=" + GetParam().fault);
    Send(controller, "xRRXZ");
    EXPECT_EQ(All(controller), GetParam().reply);
}

// The sound reply is 8000 because code 2048, 0x800, stands in the upper 12 of 16 bits. The nul
// case needs the explicit length 5, as a string built from the bare literal would end at the zero
// byte. Its literal is cut in two because "\0" directly followed by more zeros would be read as
// one longer octal escape.
INSTANTIATE_TEST_SUITE_P(Faults, MalformedSample,
                         ::testing::Values(MalformedCase{"none", "8000\n"}, MalformedCase{"short", "800\n"},
                                           MalformedCase{"long", "80000\n"},
                                           MalformedCase{"garbled", "8G00\n"},
                                           MalformedCase{"nolf", "8000\r"},
                                           MalformedCase{"nul", std::string("\0"
                                                                            "000\n",
                                                                            5)}));

TEST_F(VirtualControllerTest, UnplugAfterNSamplesStopsAnswering) {
    auto controller = Make("fault=unplug:2");
    Send(controller, "xRRXZxRRXZ");
    EXPECT_EQ(All(controller).size(), 10u);
    EXPECT_FALSE(controller.Unplugged());
    // Two samples served and taken do not yet unplug the controller; the third read command does.
    // The i in the same delivery is lost with it.
    Send(controller, "xRRXZi\n");
    EXPECT_TRUE(controller.Unplugged());
    EXPECT_EQ(All(controller), "");
    controller.Replugged();
    Send(controller, "xRRXZ");
    EXPECT_EQ(All(controller).size(), 5u);
}

// Replies served before the unplug are already on their way and arrive; the
// controller is gone once the host has taken them.
TEST_F(VirtualControllerTest, UnplugWithCommandsInFlightDeliversWhatWasServed) {
    auto controller = Make("fault=unplug:2");
    Send(controller, "xRRXZxRRXZxRRXZxRRXZ");
    EXPECT_EQ(controller.SamplesServed(), 2);
    EXPECT_FALSE(controller.Unplugged());
    EXPECT_EQ(All(controller).size(), 10u);
    EXPECT_TRUE(controller.Unplugged());
}

// Counted per reply, however the reply is cut into pieces on the line: a
// reply half read is still owed, and a purge drops what was owed.
TEST_F(VirtualControllerTest, MostSamplesOwedCountsRepliesNotYetReadInFull) {
    for (const char* configuration : {"noise=0", "noise=0;fault=split"}) {
        SCOPED_TRACE(configuration);
        auto controller = Make(configuration);
        char reply[16];
        const auto take = [&](std::size_t bytes) { return controller.Take(reply, bytes, 1'000'000'000); };
        Send(controller, "xRRXZxRRXZxRRXZ");
        EXPECT_EQ(controller.MostSamplesOwed(), 3);
        EXPECT_EQ(take(5), 5u);
        EXPECT_EQ(take(2), 2u);
        // One reply has been read in full and one in part, so two are owed before this call and
        // four after it. Were the half-read reply left out, the peak would stay at 3.
        Send(controller, "xRRXZxRRXZ");
        EXPECT_EQ(controller.MostSamplesOwed(), 4) << "the reply half read is still owed";
        All(controller);
        Send(controller, "xRRXZxRRXZxRRXZxRRXZ");
        controller.Purge();
        Send(controller, "xRRXZxRRXZxRRXZxRRXZxRRXZ");
        // The value is a running maximum. Had the purge not dropped the four replies before it,
        // the peak would be 9.
        EXPECT_EQ(controller.MostSamplesOwed(), 5);
    }
}

// One converter: commands sent together are answered one conversion apart,
// and a command after a pause waits for no earlier one.
TEST_F(VirtualControllerTest, ConversionsQueueBehindEachOther) {
    auto controller = Make("convert=100");
    Send(controller, "xRRXZxRRXZxRRXZ");
    constexpr std::int64_t delay = VirtualController::kSampleDelayUs;
    // The delay is added once to a reply and does not occupy the converter, so replies follow at
    // the conversion time of 100 µs, not at conversion plus delay.
    EXPECT_EQ(controller.ArrivalOf(5), 100 + delay);
    EXPECT_EQ(controller.ArrivalOf(10), 200 + delay);
    EXPECT_EQ(controller.ArrivalOf(15), 300 + delay);
    All(controller);
    // The converter has been idle since 300 µs, so the next conversion starts when the command
    // comes in.
    now = 10'000;
    Send(controller, "xRRXZ");
    EXPECT_EQ(controller.ArrivalOf(5), now + 100 + delay);
}

TEST_F(VirtualControllerTest, SilentControllerAnswersNothing) {
    auto controller = Make("fault=nocontroller");
    Send(controller, "i\nI\nxRRXZ" + kBlock + "\x81");
    EXPECT_EQ(All(controller), "");
}

// Random bytes at a steady rate from the start, whatever is sent; what is
// not read piles up only to the buffer's size, and a purge drops it.
TEST_F(VirtualControllerTest, BabbleStreamsRandomBytesAndHearsNothing) {
    auto controller = Make("fault=babble;seed=5");
    constexpr auto chunk = VirtualController::kBabbleChunkBytes;
    constexpr auto period = VirtualController::kBabblePeriodUs;
    EXPECT_EQ(controller.Available(0), chunk);
    EXPECT_EQ(controller.Available(period - 1), chunk);
    EXPECT_EQ(controller.Available(period), 2 * chunk);
    // The answer is strictly later than the time asked about: the chunk that arrives at 0 itself
    // does not count.
    EXPECT_EQ(controller.NextArrival(0), period);
    EXPECT_EQ(controller.NextArrival(period), 2 * period);
    EXPECT_EQ(controller.ArrivalOf(chunk), 0);
    EXPECT_EQ(controller.ArrivalOf(chunk + 1), period);
    // A byte beyond the buffer's size can never be waiting, and -1 says so.
    EXPECT_EQ(controller.ArrivalOf(VirtualController::kBabbleBufferBytes + 1), -1);

    Send(controller, "i\n");
    char first[50];
    ASSERT_EQ(controller.Take(first, sizeof first, 0), sizeof first);
    EXPECT_NE(std::string(first, 6), "USBSPI");
    // Not all the same byte, and the same seed gives the same bytes.
    EXPECT_NE(std::string(first, 50), std::string(50, first[0]));
    // The twin is sent nothing, yet its bytes match, so the command sent to the first controller
    // has not disturbed the random stream.
    auto twin = Make("fault=babble;seed=5");
    char again[50];
    ASSERT_EQ(twin.Take(again, sizeof again, 0), sizeof again);
    EXPECT_EQ(std::string(first, 50), std::string(again, 50));

    // An hour unread: only the buffer's worth waits.
    const std::int64_t hour = 3'600'000'000;
    EXPECT_EQ(controller.Available(hour), VirtualController::kBabbleBufferBytes);
    char buffer[8192];
    EXPECT_EQ(controller.Take(buffer, sizeof buffer, hour), VirtualController::kBabbleBufferBytes);
    EXPECT_EQ(controller.Available(hour), 0u);
    EXPECT_EQ(controller.Available(hour + period), chunk);
    controller.Purge();
    EXPECT_EQ(controller.Available(hour + period), chunk) << "the purge came before the next chunk";
    // Purge takes no time argument. The Send carries the new time to the controller first, so that
    // the purge reaches the chunk that has arrived by then.
    now = hour + period;
    Send(controller, "Z");
    controller.Purge();
    EXPECT_EQ(controller.Available(hour + period), 0u);
    EXPECT_EQ(controller.Available(hour + 2 * period), chunk) << "and the babble goes on";
}

TEST_F(VirtualControllerTest, EchoHandsBackEveryByteAndNothingElse) {
    auto controller = Make("fault=echo");
    Send(controller, "i\n");
    EXPECT_EQ(controller.Available(now), 0u);
    EXPECT_EQ(controller.ArrivalOf(2), VirtualController::kSampleDelayUs);
    Send(controller, "xRRXZ" + kBlock + "\x81");
    EXPECT_EQ(All(controller), "i\nxRRXZ" + kBlock + "\x81");
    // Commands are handed back without being carried out, hence no sample is served and no hello
    // counted.
    EXPECT_EQ(controller.SamplesServed(), 0);
    EXPECT_EQ(controller.HellosSent(), 0);
}

// Counted across every kind of command that has a reply; the first is answered.
TEST_F(VirtualControllerTest, EveryOtherCommandGoesUnanswered) {
    auto controller = Make("fault=everyother;part=TZ48016C-6;noise=0;volts=-0.0003125");
    Send(controller, "i\n");
    EXPECT_EQ(All(controller).rfind("USBSPI", 0), 0u);
    Send(controller, "I\n");
    EXPECT_EQ(All(controller), "");
    Send(controller, kBlock + "\x81");
    EXPECT_EQ(All(controller), "hello\n");
    Send(controller, "I\n");
    EXPECT_EQ(All(controller), "");
    Send(controller, "xRRXZ");
    EXPECT_EQ(All(controller), "FFFF\n");
    // These are the sixth to eighth commands that call for a reply. Odd ones are answered, so only
    // the seventh gets through.
    Send(controller, "xRRXZxRRXZxRRXZ");
    EXPECT_EQ(All(controller), "FFFF\n");
    // Only answered reads count as served: the fifth command and the seventh.
    EXPECT_EQ(controller.SamplesServed(), 2);
    // The flush and stray bytes have no reply and do not count.
    Send(controller, "Z\n?");
    // This is the ninth command, an odd one, and is answered.
    Send(controller, "xRRXZ");
    EXPECT_EQ(All(controller), "FFFF\n");
}

TEST_F(VirtualControllerTest, BannerAndPrefixFaults) {
    auto banner = Make("fault=banner");
    Send(banner, "i\n");
    EXPECT_NE(All(banner).rfind("USBSPI", 0), 0u);
    auto prefix = Make("fault=noprefix");
    Send(prefix, "I\n");
    EXPECT_EQ(All(prefix).find("J4471"), std::string::npos);
}

}  // namespace

}  // namespace tz4870
