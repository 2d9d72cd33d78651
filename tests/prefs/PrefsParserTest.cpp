/*
 * Exercises the preferences parser from single lines up to whole files. Most tests build bytes in
 * memory with the helpers from PrefsBytes.h and read them through PrefsInput, either directly,
 * which skips the header check, or through OpenForReading, which performs it. Errors are compared
 * by message, source name and line number. The tests at the end work in a temporary folder, where
 * they check open failures, the exact bytes written and that written tokens read back unchanged.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "acquisition/Exceptions.h"
#include "platform/files/Files.h"
#include "prefs/PrefsParser.h"
#include "tests/prefs/PrefsBytes.h"

namespace tz4870 {

namespace fs = std::filesystem;
using namespace prefs_bytes;

namespace {

// The line is the number the exception carries, fixed for each kind of error. It is not a position
// in the preferences file.
struct RaisedError {
    std::string message;
    int line;
};

void ExpectRaised(const RuntimeException& error, const RaisedError& expected) {
    EXPECT_EQ(error.what(), expected.message);
    EXPECT_STREQ(error.SourceName(), "PrefsParser");
    EXPECT_EQ(error.LineNumber(), expected.line);
}

// Compares all fields, including those the token type does not use, so the parser must leave them
// at defined values such as number 0 for a string.
void ExpectToken(const Token& actual, const Token& expected) {
    EXPECT_EQ(actual.type, expected.type);
    EXPECT_EQ(actual.key, expected.key);
    EXPECT_EQ(actual.text, expected.text);
    EXPECT_EQ(actual.number, expected.number);
    EXPECT_EQ(actual.flag, expected.flag);
}

const RaisedError kMissingKey{"missing key", 71};
const RaisedError kMissingValue{"missing value", 76};

struct TokenCase {
    const char* name;
    std::wstring line;
    TokenType type;
    std::wstring key;
    std::wstring text;
    int number;
    bool flag;
};

// GoogleTest finds this by argument lookup and prints the short name instead of dumping the whole
// struct when a case fails.
void PrintTo(const TokenCase& c, std::ostream* out) {
    *out << c.name;
}

class ReadTokenTest : public ::testing::TestWithParam<TokenCase> {};

TEST_P(ReadTokenTest, ReadsOneLine) {
    const TokenCase& c = GetParam();
    PrefsInput file(Stream(Utf16File(c.line)));
    ExpectToken(PrefsParser::ReadToken(file), Token{c.type, c.key, c.text, c.number, c.flag});
    // The line must be used up entirely, line end included; a leftover character would come back
    // as another token or an error.
    EXPECT_EQ(PrefsParser::ReadToken(file).type, TokenType::END);
}

// A number reads leading digits and ignores the rest, so -12x gives -12, no digits give 0 and
// values beyond the int range stop at its limits, while the text keeps what was written. Just
// lower case true and false count as boolean. A string ends at the next quote; an unclosed one
// runs on and takes the line feed with it. The lowest int is spelled -2147483647 - 1 because
// 2147483648 does not fit an int literal. The line holding a NUL passes its length, or the wstring
// would stop there.
const TokenCase kTokenCases[] = {
    {"Number", L"nsamp 1000\r\n", TokenType::NUMBER, L"nsamp", L"1000", 1000, false},
    {"NumberWithLineFeedOnly", L"nrms 64\n", TokenType::NUMBER, L"nrms", L"64", 64, false},
    {"NumberAtEndWithoutLineEnd", L"nrms 64", TokenType::NUMBER, L"nrms", L"64", 64, false},
    {"NumberStopsAtOtherCharacters", L"logdt -12x\r\n", TokenType::NUMBER, L"logdt", L"-12x", -12, false},
    {"PlusSign", L"logdt +7\r\n", TokenType::NUMBER, L"logdt", L"+7", 7, false},
    {"NoDigitsIsZero", L"nsamp abc\r\n", TokenType::NUMBER, L"nsamp", L"abc", 0, false},
    {"SaturatesHigh", L"nsamp 99999999999\r\n", TokenType::NUMBER, L"nsamp", L"99999999999", 2147483647,
     false},
    {"SaturatesLow", L"nsamp -99999999999\r\n", TokenType::NUMBER, L"nsamp", L"-99999999999", -2147483647 - 1,
     false},
    {"LowestNumber", L"nsamp -2147483648\r\n", TokenType::NUMBER, L"nsamp", L"-2147483648", -2147483647 - 1,
     false},
    {"TabBeforeDigitsIsSkipped", L"nsamp \t42\r\n", TokenType::NUMBER, L"nsamp", L"\t42", 42, false},
    {"ExtraSpacesBetweenWords", L"  nsamp    42   \r\n", TokenType::NUMBER, L"nsamp", L"42", 42, false},
    {"TrailingTabsTrimmed", L"nsamp\t 5\t\r\n", TokenType::NUMBER, L"nsamp", L"5", 5, false},
    {"ValueOnlyLineEnd", L"nsamp   \r\n", TokenType::NUMBER, L"nsamp", L"", 0, false},
    {"True", L"fullscale true\r\n", TokenType::BOOLEAN, L"fullscale", L"true", 1, true},
    {"False", L"fullscale false\r\n", TokenType::BOOLEAN, L"fullscale", L"false", 0, false},
    {"TrueWithTrailingTab", L"fullscale true\t\r\n", TokenType::BOOLEAN, L"fullscale", L"true", 1, true},
    {"UpperCaseTrueIsANumber", L"fullscale TRUE\r\n", TokenType::NUMBER, L"fullscale", L"TRUE", 0, false},
    {"CapitalisedFalseIsANumber", L"fullscale False\r\n", TokenType::NUMBER, L"fullscale", L"False", 0,
     false},
    {"StringWithSpaces", L"datapath \"/home/a b/run 1.adc\"\r\n", TokenType::STRING, L"datapath",
     L"/home/a b/run 1.adc", 0, false},
    {"StringOutsideTheFirstPlane", L"datapath \"/d/\u00E9\U0001F600.adc\"\r\n", TokenType::STRING,
     L"datapath", L"/d/\u00E9\U0001F600.adc", 0, false},
    {"TwoSpacesBeforeTheQuote", L"logpath  \"x\"\r\n", TokenType::STRING, L"logpath", L" ", 0, false},
    {"StringCutAtInnerQuote", L"units \"vo\"lts\"\r\n", TokenType::STRING, L"units", L"vo", 0, false},
    {"UnclosedStringKeepsLineFeed", L"units \"volts\r\n", TokenType::STRING, L"units", L"volts\n", 0, false},
    {"UnclosedStringAtEndOfFile", L"units \"volts", TokenType::STRING, L"units", L"volts", 0, false},
    {"EmptyString", L"logpath \"\"\r\n", TokenType::STRING, L"logpath", L"", 0, false},
    {"LoneQuote", L"logpath \"\r\n", TokenType::STRING, L"logpath", L"\n", 0, false},
    {"LoneCarriageReturnIsACharacter", L"units \"a\rb\"\r\n", TokenType::STRING, L"units", L"a\rb", 0, false},
    {"NulEndsTheLine", std::wstring(L"nsamp 12\0 34\r\n", 14), TokenType::NUMBER, L"nsamp", L"12", 12, false},
};

INSTANTIATE_TEST_SUITE_P(Lines, ReadTokenTest, ::testing::ValuesIn(kTokenCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A line feed counts as something in the key's place, so a blank line lacks a value, whereas
// spaces without a line end lack the key. A tab does not part key and value, so nsamp, tab, 1000
// is a key alone. A NUL at the start leaves an empty line.
TEST(ReadTokenErrors, RaiseWithTheirMessageAndLine) {
    struct Case {
        std::wstring line;
        RaisedError error;
    };
    const Case cases[] = {
        {L"\r\n", kMissingValue},
        {L"\n", kMissingValue},
        {L"   ", kMissingKey},
        {L"   \r\n", kMissingValue},
        {L"nsamp\t1000\r\n", kMissingValue},
        {L"nsamp", kMissingValue},
        {L"nsamp   ", kMissingValue},
        {std::wstring(L"\0nsamp 5\r\n", 10), kMissingKey},
    };
    for (const Case& c : cases) {
        PrefsInput file(Stream(Utf16File(c.line)));
        try {
            PrefsParser::ReadToken(file);
            // Reached when nothing was thrown; without it such a case would pass silently.
            ADD_FAILURE() << "no error for line of " << c.line.size() << " characters";
        } catch (const RuntimeException& error) {
            ExpectRaised(error, c.error);
        }
    }
}

// The bad line is consumed before the error is raised, so a caller that catches it can carry on
// with the next line.
TEST(ReadTokenErrors, ReadingGoesOnAfterTheBadLine) {
    PrefsInput file(Stream(Utf16File(L"nsamp 1\r\n\r\nnrms 2\r\n")));
    EXPECT_EQ(PrefsParser::ReadToken(file).number, 1);
    EXPECT_THROW(PrefsParser::ReadToken(file), RuntimeException);
    EXPECT_EQ(PrefsParser::ReadToken(file).number, 2);
}

TEST(ReadTokenPieces, LinesAreReadIn255CharacterPieces) {
    // 254 characters and the line end fit one piece; one more character
    // leaves the line end to be read as a line of its own.
    const std::wstring fits = L"nsamp " + std::wstring(247, L'0') + L"7";
    // The key and space take 6 characters, the zeros 247 and the final 7 one more. The line end
    // counts as a single character and brings the piece to 255.
    ASSERT_EQ(fits.size(), 254u);
    PrefsInput whole(Stream(Utf16File(fits + L"\r\nnrms 8\r\n")));
    EXPECT_EQ(PrefsParser::ReadToken(whole).number, 7);
    EXPECT_EQ(PrefsParser::ReadToken(whole).number, 8);

    // With the extra 0 the text alone fills the 255 characters and reads as 70. The line end that
    // is left over behaves like a blank line and raises the error.
    PrefsInput split(Stream(Utf16File(fits + L"0\r\nnrms 8\r\n")));
    EXPECT_EQ(PrefsParser::ReadToken(split).number, 70);
    EXPECT_THROW(PrefsParser::ReadToken(split), RuntimeException);

    const std::wstring longPath = L"logpath \"" + std::wstring(260, L'a') + L"\"\r\n";
    PrefsInput path(Stream(Utf16File(longPath)));
    const Token first = PrefsParser::ReadToken(path);
    EXPECT_EQ(first.type, TokenType::STRING);
    // The key, the space and the opening quote use up 9 characters, so 246 of the 260 letters fit.
    EXPECT_EQ(first.text, std::wstring(255 - 9, L'a'));
    // The other 14 letters and the closing quote form a line without a space, which therefore has
    // a key but no value.
    try {
        PrefsParser::ReadToken(path);
        ADD_FAILURE() << "the rest of the long line should lack a value";
    } catch (const RuntimeException& error) {
        ExpectRaised(error, kMissingValue);
    }
}

// One body in several encodings must give the same token. The emoji is a surrogate pair in UTF-16,
// D83D DE00, and four bytes in UTF-8, so the reader has to join both forms into one character. An
// odd last byte must be dropped and not turned into a further token.
TEST(Encodings, MarkDecidesAndNoMarkMeansUtf16) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::wstring body = kHeader + L"datapath \"/d/\u00E9\U0001F600 x.adc\"\r\n";
    const std::string utf8Body =
        "type \"preferences\"\r\nversion 120424\r\ndatapath \"/d/\xC3\xA9\xF0\x9F\x98\x80 x.adc\"\r\n";
    const Case cases[] = {
        {"UTF-16LE with mark", Utf16File(body)},
        {"UTF-16LE without mark", Utf16(body)},
        {"UTF-16LE with a stray last byte", Utf16File(body) + "\x41"},
        {"UTF-8 with mark", "\xEF\xBB\xBF" + utf8Body},
        {"UTF-8 with mark and LF line ends",
         "\xEF\xBB\xBFtype \"preferences\"\nversion 120424\n"
         "datapath \"/d/\xC3\xA9\xF0\x9F\x98\x80 x.adc\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Opening reads the two header lines, so the next token is already the datapath line.
        PrefsInput file = PrefsParser::OpenForReading(Stream(c.bytes));
        const Token token = PrefsParser::ReadToken(file);
        EXPECT_EQ(token.type, TokenType::STRING);
        EXPECT_EQ(token.text, L"/d/\u00E9\U0001F600 x.adc");
        EXPECT_EQ(PrefsParser::ReadToken(file).type, TokenType::END);
    }
}

TEST(Encodings, BadUtf8BecomesReplacementCharacters) {
    // The literal is split after FF because a hex escape would otherwise take in the letter b that
    // follows.
    PrefsInput file = PrefsParser::OpenForReading(
        Stream("\xEF\xBB\xBFtype \"preferences\"\r\nversion 120424\r\ndatapath \"a\xFF"
               "b\xE2\x82z\xED\xA0\x80\"\r\n"));
    // The FF byte gives one replacement and the cut-off sequence E2 82 another, with the z after
    // it kept. ED A0 80 would encode a surrogate, which UTF-8 forbids, and gives one replacement
    // for each of its three bytes.
    EXPECT_EQ(PrefsParser::ReadToken(file).text, L"a\uFFFDb\uFFFDz\uFFFD\uFFFD\uFFFD");
}

// The header check looks at types and values and ignores the keys. Since numbers stop at the first
// other character, 120424abc passes; true fails because it is a boolean, even though its number is
// 1. An unclosed preferences string carries the line feed and so does not match. UTF-8 without its
// mark is read as UTF-16: pairs of bytes merge into single characters, no space is found and the
// value is missing.
TEST(OpenForReading, ChecksTheHeader) {
    struct Case {
        const char* name;
        std::string bytes;
        // Empty when the file must open.
        std::optional<RaisedError> error;
    };
    const RaisedError notString{"first token not STRING type", 35};
    const RaisedError notPreferences{"first token value not \"preferences\"", 39};
    const RaisedError notNumber{"second token not NUMBER type", 43};
    const RaisedError wrongVersion{"second token value not a supported version", 47};
    const Case cases[] = {
        {"our header", Utf16File(kHeader), std::nullopt},
        {"any keys on the header lines", Utf16File(L"kind \"preferences\"\r\nv 120424\r\n"), std::nullopt},
        {"version followed by letters", Utf16File(L"type \"preferences\"\r\nversion 120424abc\r\n"),
         std::nullopt},
        {"empty file", "", notString},
        {"only the mark", kBom, notString},
        {"unquoted preferences", Utf16File(L"type preferences\r\nversion 120424\r\n"), notString},
        {"boolean first", Utf16File(L"type true\r\nversion 120424\r\n"), notString},
        {"preferences in other case", Utf16File(L"type \"Preferences\"\r\nversion 120424\r\n"),
         notPreferences},
        {"unclosed preferences", Utf16File(L"type \"preferences\r\nversion 120424\r\n"), notPreferences},
        {"no second line", Utf16File(L"type \"preferences\"\r\n"), notNumber},
        {"version true", Utf16File(L"type \"preferences\"\r\nversion true\r\n"), notNumber},
        {"quoted version", Utf16File(L"type \"preferences\"\r\nversion \"120424\"\r\n"), notNumber},
        {"other version", Utf16File(L"type \"preferences\"\r\nversion 120423\r\n"), wrongVersion},
        {"blank first line", Utf16File(L"\r\n" + kHeader), kMissingValue},
        {"first line of spaces only", Utf16File(L"   "), kMissingKey},
        {"UTF-8 without its mark", "type \"preferences\"\r\nversion 120424\r\n", kMissingValue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            PrefsInput file = PrefsParser::OpenForReading(Stream(c.bytes));
            // The message is evaluated on failure alone, that is when an error is expected, so the
            // dereference is valid.
            EXPECT_FALSE(c.error) << "opened although it should raise " << c.error->message;
            EXPECT_EQ(PrefsParser::ReadToken(file).type, TokenType::END);
        } catch (const RuntimeException& error) {
            // Asserted because the next line dereferences the expected error.
            ASSERT_TRUE(c.error) << "raised " << error.what();
            ExpectRaised(error, *c.error);
        }
    }
}

// Gives each test its own folder, named after the process and the test so that parallel runs do
// not collide. It is cleared before use as well as after, in case an earlier run ended before its
// clean-up.
class PrefsFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder =
            fs::temp_directory_path() / ("tz4870-parser-" + std::to_string(getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    std::wstring PathOf(const std::string& name) const { return Files::WidePath(folder / name); }
    std::string BytesOf(const std::string& name) const {
        std::ifstream in(folder / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path folder;
};

// On Linux a folder can be opened for reading like a file, so it needs a case of its own beside
// the missing file. Writing does not create missing parent folders. The two directions share a
// message and differ in the line number.
TEST_F(PrefsFileTest, OpenFailuresSayCouldNotOpenFile) {
    fs::create_directory(folder / "a folder");
    for (const char* name : {"missing.txt", "a folder"}) {
        try {
            PrefsParser::OpenForReading(PathOf(name));
            ADD_FAILURE() << name << " opened";
        } catch (const RuntimeException& error) {
            ExpectRaised(error, {"Could not open file", 28});
        }
    }
    for (const char* name : {"no such folder/prefs.txt", "a folder"}) {
        try {
            PrefsParser::OpenForWriting(PathOf(name));
            ADD_FAILURE() << name << " opened for writing";
        } catch (const RuntimeException& error) {
            ExpectRaised(error, {"Could not open file", 9});
        }
    }
}

// Each type is written from its own field: a number from number, not from the text, and a boolean
// from flag even where number says 1. END and a value outside the enumeration write nothing.
TEST_F(PrefsFileTest, WritesUtf16WithMarkAndCrLf) {
    struct Case {
        Token token;
        std::wstring line;  // as it must appear, without its line end; empty: nothing at all
    };
    const Case cases[] = {
        {{TokenType::NUMBER, L"nsamp", L"", 1000, false}, L"nsamp 1000"},
        {{TokenType::NUMBER, L"logdt", L"ignored", -5, false}, L"logdt -5"},
        {{TokenType::NUMBER, L"low", L"", -2147483647 - 1, false}, L"low -2147483648"},
        {{TokenType::STRING, L"logpath", L"", 0, false}, L"logpath \"\""},
        {{TokenType::STRING, L"datapath", L"/d/a b\u00E9\U0001F600.adc", 0, false},
         L"datapath \"/d/a b\u00E9\U0001F600.adc\""},
        {{TokenType::BOOLEAN, L"fullscale", L"", 0, true}, L"fullscale true"},
        {{TokenType::BOOLEAN, L"fullscale", L"", 1, false}, L"fullscale false"},
        {{TokenType::END, L"gone", L"x", 1, true}, L""},
        {{static_cast<TokenType>(7), L"odd", L"x", 1, true}, L""},
    };
    {
        PrefsOutput file = PrefsParser::OpenForWriting(PathOf("prefs.txt"));
        for (const Case& c : cases) PrefsParser::WriteToken(file, c.token);
        // Checked so that a failed write shows here and not as a puzzling difference in the bytes
        // below.
        EXPECT_TRUE(file.Close());
    }
    // OpenForWriting has already written the header, so the expected content starts with it.
    std::wstring expected = kHeader;
    for (const Case& c : cases) {
        if (!c.line.empty()) expected += c.line + L"\r\n";
    }
    EXPECT_EQ(BytesOf("prefs.txt"), Utf16File(expected));
}

// The old content is longer than the new, so without truncation the leftover characters would
// follow the last token and the closing END check would fail.
TEST_F(PrefsFileTest, OpenForWritingTruncatesAndTokensReadBack) {
    std::ofstream(folder / "prefs.txt") << std::string(4096, 'x');
    // Filled in just as the reader returns them, for instance with the text -42 beside the number
    // -42. The writer ignores some of these fields, but ExpectToken compares them all.
    const Token written[] = {
        {TokenType::NUMBER, L"nsamp", L"-42", -42, false},
        {TokenType::STRING, L"datapath", L"/d/a b.adc", 0, false},
        {TokenType::BOOLEAN, L"fullscale", L"true", 1, true},
        {TokenType::BOOLEAN, L"plotpoints", L"false", 0, false},
    };
    {
        PrefsOutput file = PrefsParser::OpenForWriting(PathOf("prefs.txt"));
        for (const Token& token : written) PrefsParser::WriteToken(file, token);
        // The file has to be closed before it is opened again, or output still held in a buffer
        // would be missing.
        ASSERT_TRUE(file.Close());
    }
    PrefsInput file = PrefsParser::OpenForReading(PathOf("prefs.txt"));
    for (const Token& expected : written) ExpectToken(PrefsParser::ReadToken(file), expected);
    EXPECT_EQ(PrefsParser::ReadToken(file).type, TokenType::END);
}

}  // namespace

}  // namespace tz4870
