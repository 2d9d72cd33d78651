/*
 * Checks the simulated converter's transfer curve: without settings it must quantise as the
 * catalogue does, and carry, missing and inl settings must change code widths or move transitions
 * by the stated LSB. Widths measures codes by sweeping a level through Quantise; the INL test
 * reads Transition directly. Indices count from the lowest code.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "sim/BoardCatalogue.h"
#include "sim/SimulationConfig.h"
#include "sim/TransferModel.h"

namespace tz4870 {

namespace {

// The width of every code, in LSB, from a sweep of the whole range in
// steps of 1/64 LSB.
std::vector<double> Widths(const char* configuration, const BoardCoding& coding) {
    const TransferModel model(SimulationConfig::Parse(configuration).transfer, coding);
    const double lsb = BoardCatalogue::LsbVolts(coding);
    std::vector<double> widths(std::size_t{1} << coding.bits, 0.0);
    const double step = 1.0 / 64.0;
    for (double level = coding.MinCode() - 4.0; level < coding.MaxCode() + 4.0; level += step) {
        // The sweep runs 4 LSB past both ends, so this index stays in range only while Quantise
        // clamps to MinCode and MaxCode; the end codes gather the excess.
        widths[static_cast<std::size_t>(model.Quantise(level * lsb) - coding.MinCode())] += step;
    }
    return widths;
}

const BoardCoding k12Bit = BoardCatalogue::CodingFor("TZ48010C-2", "HX7001A");
const BoardCoding k16Bit = BoardCatalogue::CodingFor("TZ48016C-6", "HX7010A");

TEST(TransferModel, IdealWithoutKeysAgreesWithTheCatalogue) {
    const TransferModel model(SimulationTransfer{}, k16Bit);
    for (double volts = -5.1; volts < 5.1; volts += 0.0137) {
        ASSERT_EQ(model.Quantise(volts), BoardCatalogue::Quantise(volts, k16Bit)) << volts;
    }
}

TEST(TransferModel, CarryWidensTheCodeBelowEachCarryIntoTheBit) {
    const auto widths = Widths("carry=10:0.5;missing=1000", k12Bit);
    for (std::size_t index = 1; index + 1 < widths.size(); ++index) {
        // Bit 10 turns on after 1023 and after 3071 (3072 = 2048 + 1024), so both widen to 1 +
        // 0.5. The missing code's width goes to no neighbour.
        const double expected = index == 1023 || index == 3071 ? 1.5 : index == 1000 ? 0.0 : 1.0;
        ASSERT_NEAR(widths[index], expected, 0.02) << index;
    }
    // Two's complement: the major carry of the top bit is the step from -1 to 0.
    const auto major = Widths("part=TZ48016C-6;carry=15:-1", k16Bit);
    EXPECT_NEAR(major[32767], 0.0, 0.02);
    EXPECT_NEAR(major[32768], 1.0, 0.02);
    EXPECT_NEAR(major[32766], 1.0, 0.02);
}

TEST(TransferModel, InlShapesMoveTheTransitions) {
    const TransferModel bow(SimulationConfig::Parse("inl=bow:3").transfer, k12Bit);
    const TransferModel s(SimulationConfig::Parse("inl=s:2").transfer, k12Bit);
    // Transition k lies ideally at k - 0.5; the bow peaks at mid-scale and fades towards the ends.
    EXPECT_NEAR(bow.Transition(2048), 2047.5 + 3.0, 1e-12);
    EXPECT_NEAR(bow.Transition(1), 0.5, 0.01);
    EXPECT_NEAR(s.Transition(2048), 2047.5, 1e-12);
    EXPECT_NEAR(s.Transition(3072), 3071.5 + 2.0, 1e-12);
    EXPECT_NEAR(s.Transition(1024), 1023.5 - 2.0, 1e-12);
}

}  // namespace

}  // namespace tz4870
