/*
 * Checks DrawTextLines by drawing into a recording context and reading back each text with its
 * position: lines are broken at spaces to fit a width, and a word that cannot fit is kept whole.
 * Widths are measured with the same context that draws, so the tests do not depend on a font's
 * metrics.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/draw/RecordingDeviceContext.h"
#include "ui/TextLines.h"

namespace tz4870 {

namespace {

TEST(TextLines, BreaksALineAtItsSpacesToKeepWithinTheWidth) {
    RecordingDeviceContext dc(200, 200);
    const std::string sentence = "the record hits codes 2046 to 2050 but not both ends of 0 to 4095";
    const std::int32_t width = dc.TextExtent("the record hits codes 2046").cx;
    const std::int32_t bottom = DrawTextLines(dc, {sentence, "short"}, 4, 10, width);

    std::string joined;
    // Leaves out the last text, "short", which is a line of its own and would spoil the rejoined
    // sentence.
    for (std::size_t i = 0; i + 1 < dc.texts.size(); ++i) {
        EXPECT_LE(dc.TextExtent(dc.texts[i].text).cx, width) << dc.texts[i].text;
        EXPECT_EQ(dc.texts[i].at.x, 4);
        if (i > 0) {
            EXPECT_GT(dc.texts[i].at.y, dc.texts[i - 1].at.y);
        }
        joined += (joined.empty() ? "" : " ") + dc.texts[i].text;
    }
    ASSERT_GE(dc.texts.size(), 4u) << "broken into lines";
    EXPECT_EQ(joined, sentence) << "no word lost";
    EXPECT_EQ(dc.texts.back().text, "short");
    EXPECT_GT(bottom, dc.texts.back().at.y);
}

TEST(TextLines, AWordWiderThanTheWidthStandsAlone) {
    RecordingDeviceContext dc(200, 200);
    // The width of "a b" is less than the long word needs, so the word overruns it and neither
    // neighbour may share its line.
    DrawTextLines(dc, {"a averyveryverylongword b"}, 0, 0, dc.TextExtent("a b").cx);
    std::vector<std::string> texts;
    for (const auto& text : dc.texts) texts.push_back(text.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "averyveryverylongword", "b"}));
}

}  // namespace

}  // namespace tz4870
