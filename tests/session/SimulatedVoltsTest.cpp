/*
 * Checks that a voltage set in the simulator survives the trip to a code and back. ReadBoard
 * acquires codes through a capture session, and ProgramModel builds a display model from nothing
 * but the board information that session reports. The test then compares the two for each
 * supported catalogue entry, in volts, ppm and counts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numeric>

#include "display/DisplayModel.h"
#include "session/CaptureSession.h"
#include "sim/BoardCatalogue.h"
#include "sim/SimulatedUsbDriver.h"

namespace tz4870 {

namespace {

class NoErrors : public WorkerErrorSink {
  public:
    void OnWorkerError(const WorkerError&) noexcept override {}
};

struct Reading {
    BoardInfo board;
    double meanCode = 0.0;
};

Reading ReadBoard(const CatalogueEntry& entry, double volts) {
    auto driver = std::make_shared<SimulatedUsbDriver>();
    SimulationConfig config;
    config.part = entry.part;
    config.board = entry.board;
    config.volts = volts;
    // Without noise the mean stands for the set voltage alone, so 16 codes are enough.
    config.noiseMicrovolts = 0.0;
    driver->AddController(config);
    NoErrors errors;
    CaptureSession session(driver, errors);
    const AcquiredCodes acquired = session.Acquire(16);
    Reading reading;
    reading.board = session.Board();
    // The 0.0 makes the sum run in double; an integer 0 would make it run in int.
    reading.meanCode = std::accumulate(acquired.codes.begin(), acquired.codes.end(), 0.0) /
                       static_cast<double>(acquired.codes.size());
    return reading;
}

DisplayModel ProgramModel(const BoardInfo& board, DisplayUnits units) {
    DisplayModel model;
    model.units = units;
    model.refVoltage = board.DefaultRefVoltage();
    model.resolutionBits = board.resolutionBits;
    model.spanFactor = board.spanFactor;
    return model;
}

}  // namespace

// The simulator's input voltage, read through the real link and converted
// the way the program converts with the reference it assumes for the part,
// comes back as itself in every unit: the board and the program agree on
// what a code is worth.
TEST(SimulatedVolts, ReadBackInEveryUnitOnEveryBoard) {
    for (const CatalogueEntry& entry : BoardCatalogue::Entries()) {
        // Entries whose coding is not supported have no codes to convert.
        if (!entry.coding.supported) continue;
        for (const double volts : {1.0, 0.3}) {
            SCOPED_TRACE(entry.part + " at " + std::to_string(volts) + " V");
            const Reading reading = ReadBoard(entry, volts);
            ASSERT_EQ(reading.board.resolutionBits, entry.coding.bits);
            const std::int32_t dc = DisplayModel::DcCode(reading.meanCode);
            const DisplayModel inVolts = ProgramModel(reading.board, DisplayUnits::Volts);
            const double lsb = inVolts.Scale();
            // Rounding to the nearest code costs at most half a step; the tiny extra term absorbs
            // floating-point error.
            EXPECT_NEAR(dc * lsb, volts, lsb / 2 + 1e-12);
            // Adding 0.5 and taking the floor rounds to nearest, with halves going up: 819.2 steps
            // give 819, 819.5 give 820.
            EXPECT_EQ(dc, static_cast<std::int32_t>(std::floor(volts / lsb + 0.5)));
            const double fullScale = reading.board.spanFactor * reading.board.DefaultRefVoltage();
            const DisplayModel inPpm = ProgramModel(reading.board, DisplayUnits::Ppm);
            // Ppm here is a share of full scale: with a full scale of 5 V, 1 V would be 200000
            // ppm.
            EXPECT_NEAR(dc * inPpm.Scale(), volts / fullScale * 1e6, inPpm.Scale() / 2 + 1e-9);
            EXPECT_DOUBLE_EQ(ProgramModel(reading.board, DisplayUnits::Counts).Scale(), 1.0);
        }
    }
}

}  // namespace tz4870
