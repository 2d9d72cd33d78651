/*
 * Takes DataCapture through its life against simulated controllers: the search in the constructor,
 * the reset, single samples and the loss of the device. Simulated holds a driver with one
 * configured controller, and its Stats show the opens, closes, time-outs and blocks that the link
 * caused. The parameterised suites pair a configuration with the code, exception type or line
 * number expected. Reset comes before the sample reads in these tests; it opens the device again
 * and lengthens the read time-out.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "acquisition/DataCapture.h"
#include "acquisition/Exceptions.h"
#include "sim/BoardCatalogue.h"
#include "sim/NoiseModel.h"
#include "sim/SimulatedUsbDriver.h"

namespace tz4870 {

// The controller link against the simulated controller on the virtual clock:
// every protocol wait is instant, and the codes are predicted by the same
// seeded noise model that the simulator draws from.
namespace {

// The serial from AddController is the key for Stats, Unplug and Plug, so a test can still ask
// about the device after the capture is gone.
struct Simulated {
    std::shared_ptr<SimulatedUsbDriver> driver = std::make_shared<SimulatedUsbDriver>();
    std::string serial;

    explicit Simulated(const std::string& configuration) {
        serial = driver->AddController(SimulationConfig::Parse(configuration));
    }
    SimulatedUsbDriver::DeviceStats Stats() const { return driver->Stats(serial); }
};

// Returns the caught error by value so that the caller can check its line number; an exception of
// another type passes through. ADD_FAILURE marks the test failed without leaving the function, so
// an error with line -1 is returned when nothing was thrown.
template <typename Error>
Error Raised(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error& error) {
        return error;
    }
    ADD_FAILURE() << "expected error not raised";
    return Error("", "", -1);
}

class EveryCatalogueBoard : public ::testing::TestWithParam<CatalogueEntry> {};

TEST_P(EveryCatalogueBoard, ReadsThePredictedCodes) {
    const CatalogueEntry& entry = GetParam();
    const std::string configuration = "part=" + entry.part + ";noise=2000;seed=42";
    Simulated sim(configuration);
    // A negative part code marks an entry that the constructor must refuse. A constructor that
    // throws leaves no object whose destructor could close the device, so it has to be closed
    // before the error gets out.
    if (entry.partCode < 0) {
        const auto error = Raised<NoDaughterBoardException>([&] { DataCapture capture(sim.driver); });
        EXPECT_EQ(error.LineNumber(), 165);
        EXPECT_FALSE(sim.Stats().open);
        return;
    }
    DataCapture capture(sim.driver);
    EXPECT_EQ(capture.PartCode(), entry.partCode);
    EXPECT_EQ(capture.ResolutionBits(), entry.coding.bits);
    EXPECT_DOUBLE_EQ(capture.SpanFactor(), entry.coding.spanFactor);
    EXPECT_EQ(capture.GetPartName(), std::wstring(entry.part.begin(), entry.part.end()));
    capture.Reset();

    const SimulationConfig config = SimulationConfig::Parse(configuration);
    // This second model starts from the same configuration and seed as the simulator, so NextCode
    // and ReadSample must be called in step. One sample lost or drawn twice would shift the rest
    // of the sequence.
    NoiseModel model(config);
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(capture.ReadSample(), model.NextCode(0.0, entry.coding)) << "sample " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, EveryCatalogueBoard, ::testing::ValuesIn(BoardCatalogue::Entries()),
                         [](const auto& info) {
                             // GoogleTest names may not contain a hyphen, so TZ48010C-2 becomes
                             // TZ48010C_2.
                             std::string name = info.param.part;
                             for (char& c : name) {
                                 if (c == '-') c = '_';
                             }
                             return name;
                         });

struct EdgeCase {
    std::string part;
    double volts;
    std::int32_t code;
};

class CodingEdge : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(CodingEdge, FullScaleAndSignSurviveTheWire) {
    // With noise at 0 the code follows from the voltage alone. std::to_string writes six decimals,
    // so 0.0000078125 goes in as 0.000008, and the expected code has to hold for that rounded
    // value.
    Simulated sim("part=" + GetParam().part + ";noise=0;volts=" + std::to_string(GetParam().volts));
    DataCapture capture(sim.driver);
    capture.Reset();
    EXPECT_EQ(capture.ReadSample(), GetParam().code);
}

// At 99 and -99 volts the code stops at the end of its range: 4095 is 2^12 - 1 and -524288 is
// -2^19. The tiny voltages land one code from zero, and the negative ones must come back as -1,
// not as a large positive number.
INSTANTIATE_TEST_SUITE_P(
    Ranges, CodingEdge,
    ::testing::Values(EdgeCase{"TZ48010C-2", 99, 4095}, EdgeCase{"TZ48010C-2", -99, 0},
                      EdgeCase{"TZ48012C-4", 99, 16383}, EdgeCase{"TZ48012C-4", -99, 0},
                      EdgeCase{"TZ48014C-1", 99, 16383}, EdgeCase{"TZ48014C-1", 0.00025, 1},
                      EdgeCase{"TZ48015C-1", 99, 4095}, EdgeCase{"TZ48015C-1", 0.001, 1},
                      EdgeCase{"TZ48016C-6", 99, 32767}, EdgeCase{"TZ48016C-6", -99, -32768},
                      EdgeCase{"TZ48016C-6", -0.0003125, -1}, EdgeCase{"TZ48018C-8", 99, 131071},
                      EdgeCase{"TZ48018C-8", -99, -131072}, EdgeCase{"TZ48036C-1", -0.000078125, -1},
                      EdgeCase{"TZ48076C-1", 99, 524287}, EdgeCase{"TZ48076C-1", -99, -524288},
                      EdgeCase{"TZ48076C-1", -0.000015625, -1}, EdgeCase{"TZ48078C-1", 0.0000078125, 1},
                      EdgeCase{"TZ48078C-1", -99, -524288}));

struct SearchCase {
    std::string configuration;
    std::string type;
    int line;
};

class SearchFailure : public ::testing::TestWithParam<SearchCase> {};

TEST_P(SearchFailure, RaisesTheTypedErrorWithTheDeviceClosed) {
    Simulated sim(GetParam().configuration);
    try {
        DataCapture capture(sim.driver);
        FAIL() << "constructed";
    } catch (const HardwareException& error) {
        // The error is caught by its base class and named here, so a wrong type shows up by name
        // in the failure message.
        const std::string type = dynamic_cast<const NoControllerException*>(&error)      ? "NoController"
                                 : dynamic_cast<const NoDaughterBoardException*>(&error) ? "NoDaughterBoard"
                                 : dynamic_cast<const OpenDeviceException*>(&error)      ? "OpenDevice"
                                 : dynamic_cast<const ResetException*>(&error)           ? "Reset"
                                                                                         : "other";
        EXPECT_EQ(type, GetParam().type);
        EXPECT_EQ(error.LineNumber(), GetParam().line);
        EXPECT_STREQ(error.SourceName(), "DataCapture");
        // NoController and NoDaughterBoard share one message, so only the type and the line number
        // tell them apart.
        const char* message = GetParam().type == "OpenDevice" ? "Error opening device"
                              : GetParam().type == "Reset"    ? "Error reseting device"
                                                              : "No device detected";
        EXPECT_STREQ(error.what(), message);
    }
    EXPECT_FALSE(sim.Stats().open);
    // Equal counts reveal a handle left open on the way out, and they also hold when nothing was
    // opened.
    EXPECT_EQ(sim.Stats().closes, sim.Stats().opens);
}

INSTANTIATE_TEST_SUITE_P(Faults, SearchFailure,
                         ::testing::Values(SearchCase{"fault=nodevice", "NoController", 17},
                                           SearchCase{"fault=nocontroller", "Reset", 329},
                                           SearchCase{"fault=banner", "NoController", 179},
                                           SearchCase{"fault=noprefix", "NoDaughterBoard", 177},
                                           SearchCase{"part=TZ4801XC-1", "NoDaughterBoard", 165},
                                           SearchCase{"part=TZ48010", "NoDaughterBoard", 165},
                                           SearchCase{"fault=openfail:0", "OpenDevice", 237}));

TEST(DataCaptureSearch, SecondControllerIsUsedWhenTheFirstAnswersSomethingElse) {
    auto driver = std::make_shared<SimulatedUsbDriver>();
    const std::string silent = driver->AddController(SimulationConfig::Parse("fault=banner"));
    const std::string good = driver->AddController(SimulationConfig::Parse("part=TZ48036C-1"));
    DataCapture capture(driver);
    EXPECT_EQ(capture.SerialNumber(), good);
    EXPECT_EQ(capture.PartCode(), 9);
    // The controller that is passed over must cost one open and one close, leaving no handle
    // behind.
    EXPECT_EQ(driver->Stats(silent).opens, 1);
    EXPECT_EQ(driver->Stats(silent).closes, 1);
}

TEST(DataCaptureSearch, LeavesFastSettingsUntilReset) {
    Simulated sim("1");
    DataCapture capture(sim.driver);
    EXPECT_EQ(sim.Stats().readTimeoutMs, 50u);
    EXPECT_EQ(sim.Stats().writeTimeoutMs, 50u);
    EXPECT_TRUE(sim.Stats().eventCharEnabled);
    capture.Reset();
    EXPECT_EQ(sim.Stats().readTimeoutMs, 300u);
    EXPECT_EQ(sim.Stats().writeTimeoutMs, 50u);
    // The constructor accounts for one open and Reset for the other, so Reset opens the device
    // anew instead of keeping the handle from the search.
    EXPECT_EQ(sim.Stats().opens, 2);
}

struct ResetCase {
    std::string fault;
    int line;  // 0: succeeds
    int blocks;
};

class ResetAttempts : public ::testing::TestWithParam<ResetCase> {};

TEST_P(ResetAttempts, HelloOnlyOnAttemptK) {
    Simulated sim("fault=" + GetParam().fault);
    auto capture = std::make_unique<DataCapture>(sim.driver);
    if (GetParam().line == 0) {
        capture->Reset();
        EXPECT_TRUE(capture->IsOpen());
    } else {
        EXPECT_EQ(Raised<ResetException>([&] { capture->Reset(); }).LineNumber(), GetParam().line);
        EXPECT_FALSE(capture->IsOpen());
    }
    EXPECT_EQ(sim.Stats().resyncBlocks, GetParam().blocks);
    // This is the reset of the unique_ptr, which destroys the capture, not DataCapture::Reset. It
    // must come before the count, because a capture that succeeded still holds the device open.
    capture.reset();
    EXPECT_EQ(sim.Stats().closes, sim.Stats().opens);
}

// The block counts go 1, 34, 67, so each further attempt adds 33. hello:3 stops at the same 67 as
// hello:2 but raises 329. openfail:1 gets past the open in the constructor and fails the one in
// Reset, before any block is sent.
INSTANTIATE_TEST_SUITE_P(Faults, ResetAttempts,
                         ::testing::Values(ResetCase{"none", 0, 1}, ResetCase{"hello:1", 0, 34},
                                           ResetCase{"hello:2", 0, 67}, ResetCase{"hello:3", 329, 67},
                                           ResetCase{"openfail:1", 327, 0}));

struct SampleFaultCase {
    std::string fault;
    bool accepted;
};

class SampleFault : public ::testing::TestWithParam<SampleFaultCase> {};

TEST_P(SampleFault, CostsAtMostTwoTimeOuts) {
    Simulated sim("part=TZ48078C-1;fault=" + GetParam().fault);
    auto capture = std::make_unique<DataCapture>(sim.driver);
    capture->Reset();
    // Taken after Reset, so that the waits of the reset do not count towards the limit.
    const std::int64_t before = sim.driver->Clock().NowUs();
    if (GetParam().accepted) {
        capture->ReadSample();
        EXPECT_TRUE(capture->IsOpen());
    } else {
        EXPECT_EQ(Raised<ReadDataException>([&] { capture->ReadSample(); }).LineNumber(), 259);
        EXPECT_FALSE(capture->IsOpen());
    }
    // The limit is in microseconds of virtual time: two read time-outs of the 300 ms that Reset
    // sets.
    EXPECT_LE(sim.driver->Clock().NowUs() - before, 600'000);
    capture.reset();
    EXPECT_EQ(sim.Stats().closes, sim.Stats().opens);
}

INSTANTIATE_TEST_SUITE_P(Faults, SampleFault,
                         ::testing::Values(SampleFaultCase{"split", true}, SampleFaultCase{"short", false},
                                           SampleFaultCase{"garbled", false}, SampleFaultCase{"late", false},
                                           SampleFaultCase{"nolf", false}, SampleFaultCase{"long", false},
                                           SampleFaultCase{"nul", false},
                                           SampleFaultCase{"unplug:0", false}));

TEST(DataCaptureSamples, UnplugAfterNSamplesFailsPromptlyAndIsAnnounced) {
    Simulated sim("fault=unplug:5");
    std::vector<std::pair<std::string, bool>> events;
    sim.driver->AddPlugListener(
        [&](const std::string& serial, bool arrived) { events.emplace_back(serial, arrived); });
    DataCapture capture(sim.driver);
    capture.Reset();
    for (int i = 0; i < 5; ++i) capture.ReadSample();
    const std::int64_t before = sim.driver->Clock().NowUs();
    EXPECT_THROW(capture.ReadSample(), ReadDataException);
    // A missing device must fail without waiting out a time-out, so the virtual clock may not move
    // at all.
    EXPECT_EQ(sim.driver->Clock().NowUs(), before);
    EXPECT_EQ(events, (std::vector<std::pair<std::string, bool>>{{sim.serial, false}}));
    // This object lives only inside the statement of the macro, so the name is free again for the
    // capture made after Plug.
    EXPECT_THROW(DataCapture again(sim.driver), NoControllerException);
    sim.driver->Plug(sim.serial);
    DataCapture again(sim.driver);
    EXPECT_TRUE(again.IsOpen());
    EXPECT_EQ(events.back(), std::make_pair(sim.serial, true));
}

TEST(DataCaptureSamples, UnplugFromAnotherThreadEndsTheReadingLoop) {
    Simulated sim("1");
    DataCapture capture(sim.driver);
    capture.Reset();
    std::atomic<int> samples{0};
    std::atomic<bool> failed{false};
    std::thread reader([&] {
        try {
            // The loop has no exit but an exception, so join returns only if the unplug makes
            // ReadSample throw.
            for (;;) {
                capture.ReadSample();
                ++samples;
            }
        } catch (const ReadDataException&) {
            failed = true;
        }
    });
    while (samples < 100) std::this_thread::yield();
    // By now 100 samples have been read, so the unplug meets a loop that is already running and
    // not its first exchange.
    sim.driver->Unplug(sim.serial);
    reader.join();
    EXPECT_TRUE(failed);
    // Asked after join, so the two threads do not use capture at the same time.
    EXPECT_FALSE(capture.IsOpen());
}

}  // namespace

}  // namespace tz4870
