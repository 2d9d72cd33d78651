/*
 * Checks how a part name and a board name together select the constants for decoding a converter's
 * hex reply. One table-driven test compares the selected fields with expected rows; a second runs
 * the path from lookup through ParseFrame to Decode on replies at the ends of the code range. Two
 * plain tests cover refusals: a name that cannot be placed yields no coding, and a malformed reply
 * yields no frame. The tests share no state, so a failing row points straight at one part and
 * board pair.
 */
#include <gtest/gtest.h>

#include <string>

#include "acquisition/PartCoding.h"

namespace tz4870 {

namespace {

// One expected row. For the signed rows signShift equals 32 minus four bits per hex digit, which
// brings the reply's top bit to bit 31: 16 for four digits, 8 for six.
struct RowCase {
    std::wstring part;
    std::wstring board;
    std::int32_t code, bits, hexDigits;
    std::uint32_t mask;
    std::int32_t signShift, rightShift;
    double span;
    std::string command;
};

class PartCodingRow : public ::testing::TestWithParam<RowCase> {};

TEST_P(PartCodingRow, FollowsTheFamilyTable) {
    const RowCase& row = GetParam();
    const auto coding = PartCoding::For(row.part, row.board);
    // An assertion rather than an expectation, because the lines below dereference the optional.
    ASSERT_TRUE(coding.has_value());
    EXPECT_EQ(coding->partCode, row.code);
    EXPECT_EQ(coding->resolutionBits, row.bits);
    EXPECT_EQ(coding->hexDigits, row.hexDigits);
    EXPECT_EQ(coding->codeMask, row.mask);
    EXPECT_EQ(coding->signShift, row.signShift);
    EXPECT_EQ(coding->rightShift, row.rightShift);
    EXPECT_DOUBLE_EQ(coding->spanFactor, row.span);
    EXPECT_EQ(coding->readCommand, row.command);
}

// Used in the signed rows, where masking to the resolution would strip the sign extension from
// negative codes.
constexpr std::uint32_t kAll = 0xFFFFFFFFu;

// The board matters as well as the part: TZ48076C-1 has span factor 4.0 on HX7026B but 2.0 on
// HX7026A. The read command carries one R for each two hex digits of the reply, so hexDigits and
// command must change together.
INSTANTIATE_TEST_SUITE_P(
    Parts, PartCodingRow,
    ::testing::Values(RowCase{L"TZ48010C-2", L"HX7001A", 0, 12, 4, 0xFFF, 0, 4, 1.0, "xRRXZ"},
                      RowCase{L"TZ48013C-2", L"HX7001A", 3, 12, 4, 0xFFF, 0, 4, 1.0, "xRRXZ"},
                      RowCase{L"TZ48012C-4", L"HX7001A", 2, 14, 4, 0x3FFF, 0, 2, 1.0, "xRRXZ"},
                      RowCase{L"TZ48014C-1", L"HX7002A", 4, 14, 4, 0x3FFF, 0, 1, 1.0, "xRRXZ"},
                      RowCase{L"TZ48015C-1", L"HX7002A", 5, 12, 4, 0xFFF, 0, 3, 1.0, "xRRXZ"},
                      RowCase{L"TZ48016C-6", L"HX7010A", 6, 16, 4, kAll, 16, 0, 5.0, "xRRXZ"},
                      RowCase{L"TZ48017C-1", L"HX7010A", 7, 18, 6, kAll, 8, 6, 5.0, "xRRRXZ"},
                      RowCase{L"TZ48018C-8", L"HX7010A", 8, 18, 6, kAll, 8, 6, 5.0, "xRRRXZ"},
                      RowCase{L"TZ48036C-1", L"HX7012A", 9, 18, 6, kAll, 8, 6, 5.0, "xRRRXZ"},
                      RowCase{L"TZ48038C-6", L"HX7012A", 11, 18, 6, kAll, 8, 6, 5.0, "xRRRXZ"},
                      RowCase{L"TZ48076C-1", L"HX7026B", 12, 20, 6, kAll, 8, 4, 4.0, "xRRRXZ"},
                      RowCase{L"TZ48076C-1", L"HX7026A", 12, 20, 6, kAll, 8, 4, 2.0, "xRRRXZ"},
                      RowCase{L"TZ48078C-1", L"HX7011A", 14, 20, 6, kAll, 8, 4, 2.0, "xRRRXZ"}));

// The names fail in different ways: a letter or a blank where a digit belongs, nothing after the
// dash, a name cut short, and an empty one. The board is one the table accepts, so the refusal
// comes from the part.
TEST(PartCoding, NamesTheRuleCannotPlaceAreRejected) {
    for (const std::wstring part : {L"TZ4801XC-1", L"TZ48010C-", L"TZ480", L"", L"TZ4801 C-1"}) {
        EXPECT_FALSE(PartCoding::For(part, L"HX7001A").has_value()) << std::string(part.begin(), part.end());
    }
}

struct DecodeCase {
    std::wstring part;
    std::wstring board;
    std::string reply;
    std::int32_t code;
};

class PartCodingDecode : public ::testing::TestWithParam<DecodeCase> {};

// ParseFrame may refuse a reply, so its result is asserted before Decode receives the frame.
TEST_P(PartCodingDecode, ReplyGivesCode) {
    const auto coding = PartCoding::For(GetParam().part, GetParam().board);
    ASSERT_TRUE(coding.has_value());
    const auto frame = coding->ParseFrame(GetParam().reply.c_str());
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(coding->Decode(*frame), GetParam().code);
}

// Besides both ends of the range, rows set bits that must not count. "8001" shifted right by one
// is 0x4000, which the 14-bit mask reduces to 0; "00007F" shifted right by six is 1, its low six
// bits dropped. For 18 bits, "800000" is -8388608 as a signed 24-bit number, and divided by 64
// gives -131072.
INSTANTIATE_TEST_SUITE_P(Edges, PartCodingDecode,
                         ::testing::Values(DecodeCase{L"TZ48010C-2", L"HX7001A", "FFF0", 4095},
                                           DecodeCase{L"TZ48010C-2", L"HX7001A", "000F", 0},
                                           DecodeCase{L"TZ48012C-4", L"HX7001A", "FFFC", 16383},
                                           DecodeCase{L"TZ48012C-4", L"HX7001A", "0003", 0},
                                           DecodeCase{L"TZ48014C-1", L"HX7002A", "7FFE", 16383},
                                           DecodeCase{L"TZ48014C-1", L"HX7002A", "8001", 0},
                                           DecodeCase{L"TZ48015C-1", L"HX7002A", "7FF8", 4095},
                                           DecodeCase{L"TZ48015C-1", L"HX7002A", "8007", 0},
                                           DecodeCase{L"TZ48016C-6", L"HX7010A", "8000", -32768},
                                           DecodeCase{L"TZ48016C-6", L"HX7010A", "7FFF", 32767},
                                           DecodeCase{L"TZ48016C-6", L"HX7010A", "FFFF", -1},
                                           DecodeCase{L"TZ48018C-8", L"HX7010A", "800000", -131072},
                                           DecodeCase{L"TZ48018C-8", L"HX7010A", "7FFFC0", 131071},
                                           DecodeCase{L"TZ48018C-8", L"HX7010A", "FFFFC0", -1},
                                           DecodeCase{L"TZ48036C-1", L"HX7012A", "00007F", 1},
                                           DecodeCase{L"TZ48076C-1", L"HX7026B", "FFFFF0", -1},
                                           DecodeCase{L"TZ48076C-1", L"HX7026B", "000010", 1},
                                           DecodeCase{L"TZ48078C-1", L"HX7011A", "800000", -524288},
                                           DecodeCase{L"TZ48078C-1", L"HX7011A", "7FFFFF", 524287}));

TEST(PartCoding, FrameWithANonHexDigitIsNoFrame) {
    const auto coding = PartCoding::For(L"TZ48018C-8", L"HX7010A");
    // Each reply has the six characters this part expects, so length cannot be the reason for
    // refusal. A conversion in the manner of strtoul would accept the sign and the 0x prefix, and
    // would stop quietly at the blank.
    for (const char* reply : {"FFFFCG", "FFFFC ", "-FFFFC", "0x0000"}) {
        EXPECT_FALSE(coding->ParseFrame(reply).has_value()) << reply;
    }
}

}  // namespace

}  // namespace tz4870
