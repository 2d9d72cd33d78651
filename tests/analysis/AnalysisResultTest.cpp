/*
 * Builds one result holding each sort of entry and compares its whole text and JSON output, which
 * pins the order of entries, the rounding, and the places where the two formats differ.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "analysis/AnalysisResult.h"

namespace tz4870 {

namespace {

// Words, lists, quoted digits and a curve placed among the figures, as the
// linearity and sine results use them.
TEST(AnalysisResult, PrintsWordsListsAndPlacedCurvesAsTextAndJson) {
    AnalysisResult result;
    result.AddText("input", "sine");
    // The NaN is left out of both outputs.
    result.AddNumbers("codes", {-3, 1048575, std::nan("")}, "code");
    // Values lie row by row, here two rows of code and lsb, printed with 0 and 3 decimals.
    result.AddCurve({"dnl", {"code", "lsb"}, {-3, 0.123456789, 1048575, -1}, true, {0, 3}, "point"});
    // Six decimals go to JSON and two to text.
    result.Add("dnl_min", -0.123456789, "lsb").Digits(6, 2);
    // The limit shortens only the text; JSON keeps all three.
    result.AddNumbers("missing_codes", {1, 2, 3}, "code").textMost = 2;
    result.AddNumbers("none", {}, "code");
    result.AddTexts("warnings", {"say \"no\"\\"}, "warning");
    result.AddTexts("quiet", {}, "");

    std::ostringstream text;
    PrintText(result, text);
    EXPECT_EQ(text.str(),
              "input: sine\ncodes: -3 1048575\npoint: -3 0.123\npoint: 1048575 -1\ndnl_min: -0.12\n"
              "missing_codes: 1 2 ... (3 in all)\nnone:\nwarning: say \"no\"\\\n");
    std::ostringstream json;
    PrintJson(result, json);
    EXPECT_EQ(json.str(),
              "{\"input\": \"sine\", \"codes\": [-3, 1048575], \"dnl\": [[-3, 0.123], [1048575, -1]], "
              "\"dnl_min\": -0.123457, \"missing_codes\": [1, 2, 3], \"none\": [], "
              "\"warnings\": [\"say \\\"no\\\"\\\\\"], \"quiet\": []}\n");
}

}  // namespace

}  // namespace tz4870
