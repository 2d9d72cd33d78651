#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "sim/SimClock.h"
#include "sim/SimulationConfig.h"
#include "sim/VirtualController.h"
#include "tools/hx814-sim/ReplyPump.h"

namespace tz4870 {

namespace {

// Real time moves on while the server works; here every reading of the
// virtual clock moves it on by `stepUs`, so that a reply can fall due between
// two readings exactly as it does between hx814-sim's flush and its wait.
struct MovingClockRig {
    explicit MovingClockRig(std::int64_t stepUs) : stepUs(stepUs) {}

    void Send(const std::string& command) {
        controller.Receive(command.data(), command.size(), clock.NowUs());
    }

    // The server's loop: pump, then sleep as long as told (a second when
    // nothing is on its way), until a reply is on the wire.
    std::string ServeReply() {
        std::string outgoing;
        while (outgoing.empty()) {
            const std::int64_t wait = pump.Pump(outgoing);
            if (outgoing.empty()) clock.SleepForUs(wait < 0 ? 1'000'000 : wait);
        }
        return outgoing;
    }

    std::int64_t stepUs;
    SimClock clock{SimClock::Mode::Virtual};
    VirtualController controller{SimulationConfig::Parse("noise=0")};
    ReplyPump pump{controller, [this] {
                       const std::int64_t now = clock.NowUs();
                       clock.SleepForUs(stepUs);
                       return now;
                   }};
};

struct BoundaryCase {
    const char* name;
    std::int64_t pumpStartBeforeDueUs;
    std::size_t bytesSent;
    std::int64_t longestWaitUs;
};

TEST(ReplyPumpTest, AReplyDueAroundTheClockReadingIsSentOrWaitedFor) {
    const BoundaryCase cases[] = {
        {"due one step after the pump starts", 1, 0, 1},
        {"due as the pump starts", 0, 50, -1},
        {"due well after", 40, 0, 40},
        {"overdue", -40, 50, -1},
    };
    for (const BoundaryCase& c : cases) {
        SCOPED_TRACE(c.name);
        MovingClockRig rig(1);
        rig.Send("i\n");
        rig.clock.SleepUntilUs(VirtualController::kReplyDelayUs - c.pumpStartBeforeDueUs);
        std::string outgoing;
        const std::int64_t wait = rig.pump.Pump(outgoing);
        EXPECT_EQ(outgoing.size(), c.bytesSent);
        if (c.bytesSent == 0) {
            EXPECT_GE(wait, 0) << "the reply would wait for a second";
            EXPECT_LE(wait, c.longestWaitUs);
        }
    }
}

TEST(ReplyPumpTest, EverySampleReplyLeavesWithinItsConversionTime) {
    for (const std::int64_t step : {1, 3, 50, 199, 200, 201}) {
        SCOPED_TRACE(step);
        MovingClockRig rig(step);
        for (int i = 0; i < 500; ++i) {
            rig.Send("xRRXZ");
            const std::int64_t due = rig.clock.NowUs() + VirtualController::kSampleDelayUs;
            ASSERT_EQ(rig.ServeReply(), "8000\n");
            ASSERT_LT(rig.clock.NowUs() - due, 4 * step + VirtualController::kSampleDelayUs)
                << "sample " << i;
        }
    }
}

TEST(ReplyPumpTest, NothingOnItsWayMeansNoDeadline) {
    MovingClockRig rig(1);
    std::string outgoing;
    EXPECT_EQ(rig.pump.Pump(outgoing), -1);
    EXPECT_TRUE(outgoing.empty());
}

// A babbling controller whose terminal nobody reads: the server holds at
// most its bound, however long that goes on, and wakes for the next chunk
// instead of spinning.
TEST(ReplyPumpTest, BabbleNobodyReadsStaysBounded) {
    SimClock clock{SimClock::Mode::Virtual};
    VirtualController controller{SimulationConfig::Parse("fault=babble")};
    ReplyPump pump{controller, [&clock] { return clock.NowUs(); }};
    std::string outgoing;
    for (int i = 0; i < 2000; ++i) {
        const std::int64_t wait = pump.Pump(outgoing);
        ASSERT_GT(wait, 0);
        ASSERT_LE(wait, VirtualController::kBabblePeriodUs);
        ASSERT_LE(outgoing.size(), ReplyPump::kMaxOutgoing);
        clock.SleepForUs(wait);
    }
    EXPECT_EQ(outgoing.size(), ReplyPump::kMaxOutgoing);
    // An hour later, the same.
    clock.SleepForUs(3'600'000'000);
    pump.Pump(outgoing);
    EXPECT_EQ(outgoing.size(), ReplyPump::kMaxOutgoing);
    // Once the terminal takes bytes again, babble follows them.
    outgoing.clear();
    pump.Pump(outgoing);
    EXPECT_EQ(outgoing.size(), VirtualController::kBabbleBufferBytes);
}

}  // namespace

}  // namespace tz4870
