/*
 * Checks what code catching these errors relies on: message, source name and line survive copying,
 * an over-long source name is cut, and a handler for a base class catches the right types.
 * CaughtAsHardware throws a given type and reports which handler took it, so the hierarchy is
 * tested by real catches.
 */
#include <gtest/gtest.h>

#include <string>

#include "acquisition/Exceptions.h"

namespace tz4870 {

namespace {

// Building a std::string from SourceName reads up to the terminator, so 700 characters must come
// back as exactly 511.
TEST(Exceptions, SourceNameIsCutTo511CharactersAndTerminated) {
    const std::string longName(700, 'a');
    RuntimeException error("m", longName.c_str(), 9);
    EXPECT_EQ(std::string(error.SourceName()), std::string(511, 'a'));
}

TEST(Exceptions, CopyKeepsMessageSourceAndLine) {
    const ResetException original("Error reseting device", "DataCapture", 329);
    const ResetException copy = original;  // NOLINT(performance-unnecessary-copy-initialization)
    EXPECT_STREQ(copy.what(), "Error reseting device");
    EXPECT_STREQ(copy.SourceName(), "DataCapture");
    EXPECT_EQ(copy.LineNumber(), 329);
}

template <typename Error>
bool CaughtAsHardware() {
    try {
        throw Error("x", "DataCapture", 1);
    } catch (const HardwareException&) {
        return true;
    } catch (...) {
        return false;
    }
}

// RuntimeException is a base of the hardware errors, not one of them, so a hardware handler must
// let it through.
TEST(Exceptions, HardwareCatchesTheFiveHardwareErrorsOnly) {
    EXPECT_TRUE(CaughtAsHardware<NoControllerException>());
    EXPECT_TRUE(CaughtAsHardware<NoDaughterBoardException>());
    EXPECT_TRUE(CaughtAsHardware<OpenDeviceException>());
    EXPECT_TRUE(CaughtAsHardware<ReadDataException>());
    EXPECT_TRUE(CaughtAsHardware<ResetException>());
    EXPECT_FALSE(CaughtAsHardware<RuntimeException>());
    EXPECT_FALSE(CaughtAsHardware<LogicError>());
}

TEST(Exceptions, RuntimeCatchesHardwareErrors) {
    try {
        throw ReadDataException("Error while reading data", "DataCapture", 259);
    } catch (const RuntimeException& error) {
        EXPECT_EQ(error.LineNumber(), 259);
    }
}

}  // namespace

}  // namespace tz4870
