#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>

#include "mqtt/JsonText.h"
#include "mqtt/MqttUrl.h"
#include "mqtt/TopicPart.h"

namespace tz4870 {

namespace {

struct UrlCase {
    const char* text;
    // Empty: refused, with `refusal` in the message.
    const char* shown;
    const char* refusal = "";
};

void PrintTo(const UrlCase& c, std::ostream* os) {
    *os << c.text;
}

class MqttUrlTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(MqttUrlTest, ParsesOrRefusesSayingWhy) {
    const UrlCase& c = GetParam();
    if (*c.shown) {
        EXPECT_EQ(MqttUrl::Parse(c.text).Shown(), c.shown);
        return;
    }
    try {
        MqttUrl::Parse(c.text);
        ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& error) {
        EXPECT_NE(std::string(error.what()).find(c.refusal), std::string::npos) << error.what();
        EXPECT_EQ(std::string(error.what()).find("s3cret"), std::string::npos) << "the password repeated";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, MqttUrlTest,
    ::testing::Values(
        UrlCase{"mqtt://broker", "mqtt://broker:1883/tz4870"},
        UrlCase{"mqtts://broker.lab", "mqtts://broker.lab:8883/tz4870"},
        UrlCase{"mqtt://ada@10.0.0.5:1884/lab/chamber-2", "mqtt://ada@10.0.0.5:1884/lab/chamber-2"},
        UrlCase{"mqtt://[::1]:1883/", "mqtt://[::1]:1883/tz4870"},
        UrlCase{"mqtt://ada:s3cret@broker", "", "never on the command line"},
        UrlCase{"http://broker", "", "must begin with mqtt://"}, UrlCase{"mqtt://", "", "no host"},
        UrlCase{"mqtt://broker:0", "", "port"}, UrlCase{"mqtt://broker:65536", "", "port"},
        UrlCase{"mqtt://broker:18x", "", "port"}, UrlCase{"mqtt://bro ker", "", "host name"},
        UrlCase{"mqtt://broker/a/+/b", "", "wildcard"}, UrlCase{"mqtt://broker/a//b", "", "empty level"},
        UrlCase{"mqtt://broker/#", "", "wildcard"}));

// Host names and serial numbers are whatever the machine and the board
// say: none of them may add a level or a wildcard to a topic, or reach the
// broker's own $ topics, or name a folder outside the recorder's.
TEST(TopicPart, LeavesNoSeparatorWildcardOrControlCharacter) {
    const std::pair<std::string, std::string> cases[] = {{"HX000042", "HX000042"},
                                                         {"lab-pc.local", "lab-pc.local"},
                                                         {"a/b", "a_b"},
                                                         {"+", "_"},
                                                         {"#", "_"},
                                                         {"$SYS", "_SYS"},
                                                         {"", "_"},
                                                         {"..", "_"},
                                                         {".", "_"},
                                                         {std::string("a\0b", 3), "a_b"},
                                                         {"tab\there", "tab_here"},
                                                         {"\xc3\xa9t\xc3\xa9", "__t__"}};
    for (const auto& [text, part] : cases) {
        EXPECT_EQ(TopicPart(text), part) << text;
        EXPECT_TRUE(IsTopicPart(part));
    }
    EXPECT_EQ(TopicPart(std::string(300, 'x')).size(), 64u);
}

TEST(JsonText, EscapesWhatJsonMustAndReplacesBrokenUtf8) {
    EXPECT_EQ(JsonString("plain"), "\"plain\"");
    EXPECT_EQ(JsonString("a\"b\\c"), "\"a\\\"b\\\\c\"");
    EXPECT_EQ(JsonString("\x1b[31m\r\n"), "\"\\u001b[31m\\u000d\\u000a\"");
    EXPECT_EQ(JsonString("\xc3\xa9"), "\"\xc3\xa9\"");
    EXPECT_EQ(JsonString("\xff\xc3"), "\"\\ufffd\\ufffd\"");
    EXPECT_EQ(JsonNumber(4.096), "4.096");
    EXPECT_EQ(JsonNumber(0.1 + 0.2), "0.30000000000000004");
    EXPECT_EQ(JsonNumber(1.0 / 0.0), "null");
    EXPECT_EQ(UtcTime(1'800'000'000'123'000'000), "2027-01-15T08:00:00.123Z");
}

}  // namespace

}  // namespace tz4870
