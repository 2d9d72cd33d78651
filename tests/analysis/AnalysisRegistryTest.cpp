/*
 * Checks the table of analyses from lookup to result. FindAnalysis hands out a descriptor, its
 * Arguments() start from the defaults and vet each value set, and RunAnalysis applies them to a
 * record. A record may hold its codes or deliver them through a reader, and the results must
 * match. Records that give no figures must end in a RuleFailure of the right kind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <vector>

#include "analysis/AnalysisRegistry.h"
#include "rules/RuleFailure.h"

namespace tz4870 {
namespace {

// The front ends make commands, functions, menu items and settings keys of
// these names: two analyses sharing one would shadow each other.
TEST(AnalysisRegistry, NamesEveryAnalysisAndParameterOnce) {
    // insert reports false in second for a name already present, which is how duplicates are
    // caught. These four sets span all analyses.
    std::set<std::string> names, titles, keys, objects;
    for (const AnalysisDescriptor* analysis : Analyses()) {
        EXPECT_TRUE(names.insert(analysis->name).second) << analysis->name;
        EXPECT_TRUE(titles.insert(analysis->title).second) << analysis->title;
        EXPECT_TRUE(keys.insert(analysis->placementKey).second) << analysis->placementKey;
        EXPECT_TRUE(objects.insert(analysis->objectName).second) << analysis->objectName;
        // Compares addresses: the lookup must return the listed descriptor itself.
        EXPECT_EQ(FindAnalysis(analysis->name), analysis);
        // Made anew for each analysis, since parameter names need to be unique only within one.
        std::set<std::string> options, keywords;
        for (const AnalysisParameter& parameter : analysis->parameters) {
            EXPECT_TRUE(options.insert(parameter.cliName).second)
                << analysis->name << " " << parameter.cliName;
            EXPECT_TRUE(keywords.insert(parameter.pythonName).second)
                << analysis->name << " " << parameter.pythonName;
            EXPECT_FALSE(parameter.help.empty()) << parameter.cliName;
        }
    }
    EXPECT_EQ(FindAnalysis("nothing"), nullptr);
}

// A setter returns nothing on success and otherwise a text saying what is allowed. A refused value
// leaves the earlier one standing, so harmonics is still 9 after two refusals.
TEST(AnalysisArguments, TakeOnlyWhatTheRulesAllowAndFallBackToTheDefaults) {
    AnalysisArguments sine = FindAnalysis("sine")->Arguments();
    EXPECT_EQ(sine.Number("harmonics"), 9.0);
    EXPECT_EQ(sine.SetNumber("harmonics", 2.5), "a whole number from 2 to 100");
    EXPECT_EQ(sine.SetText("harmonics", "2.5"), "a whole number from 2 to 100");
    // 12.5 lies between the limits but is refused all the same.
    EXPECT_EQ(sine.SetNumber("bits", 12.5), "a resolution from 12 to 20");
    EXPECT_EQ(sine.SetChoice("window", "blackman"), "bh7, rect or hann");
    EXPECT_EQ(sine.SetText("period_ms", "0.5"), std::nullopt);
    EXPECT_EQ(sine.SetChoice("window", "hann"), std::nullopt);
    EXPECT_EQ(sine.Number("harmonics"), 9.0);
    // The value set as text under period_ms is read back under period.
    EXPECT_EQ(sine.Number("period"), 0.5);
    // Choices count from 0 in the order bh7, rect, hann.
    EXPECT_EQ(sine.ChoiceIndex("window"), 2u);

    AnalysisArguments linearity = FindAnalysis("linearity")->Arguments();
    EXPECT_EQ(linearity.SetCodeRange("codes", 1.5, 3), "LO:HI, two whole codes with LO at most HI");
    // A refused range must not count as given.
    EXPECT_FALSE(linearity.Given("codes"));
    EXPECT_EQ(linearity.SetCodeRange("codes", 1, 3), std::nullopt);
    EXPECT_EQ(linearity.CodeRange("codes"), std::pair(1, 3));
}

// Results are compared as printed, so a difference too small for the printed digits goes
// unnoticed.
std::string Json(const AnalysisResult& result) {
    std::ostringstream out;
    PrintJson(result, out);
    return out.str();
}

// A file is read block by block, a script's array is in memory: both are the
// same record to the analysis.
TEST(AnalysisRegistry, AnalysesARecordReadInBlocksAsOneInMemory) {
    std::vector<std::int32_t> codes;
    // A 12-bit converter overdriven at both ends by a sine.
    for (int i = 0; i < 20000; ++i)
        codes.push_back(std::clamp(static_cast<std::int32_t>(2048 + 2100 * std::sin(i * 0.01237)), 0, 4095));
    for (const AnalysisDescriptor* analysis : Analyses()) {
        AnalysisArguments arguments = analysis->Arguments();
        // Not every analysis has a period, and Find tells which do.
        if (arguments.Find("period")) {
            ASSERT_EQ(arguments.SetNumber("period", 0.2), std::nullopt);
        }
        AnalysisRecord inMemory;
        inMemory.codes = codes;
        AnalysisRecord inBlocks;
        // Announces the total before the first block. The 20000 codes come as four blocks of 4096
        // and a last one of 3616, so an uneven end is covered too.
        inBlocks.read = [&](const std::function<void(std::int64_t)>& announce,
                            const AnalysisRecord::Blocks& visit) {
            announce(static_cast<std::int64_t>(codes.size()));
            for (std::size_t at = 0; at < codes.size(); at += 4096)
                visit(std::span(codes).subspan(at, std::min<std::size_t>(4096, codes.size() - at)));
        };
        // Catching inside the loop reports the analysis that refused and still runs the others.
        try {
            EXPECT_EQ(Json(RunAnalysis(*analysis, inMemory, arguments)),
                      Json(RunAnalysis(*analysis, inBlocks, arguments)))
                << analysis->name;
        } catch (const RuleFailure& failure) {
            ADD_FAILURE() << analysis->name << ": " << failure.what();
        }
    }
}

// Each ADD_FAILURE is reached only if RunAnalysis returns without throwing. The constant record
// has codes but no sine to find, so its kind differs from that of the empty one.
TEST(AnalysisRegistry, GivesARefusalAndAnEmptyRecordTheirKinds) {
    const std::vector<std::int32_t> constant(1000, 5);
    AnalysisRecord record;
    record.codes = constant;
    try {
        RunAnalysis(*FindAnalysis("sine"), record, FindAnalysis("sine")->Arguments());
        ADD_FAILURE() << "a constant record gave a sine";
    } catch (const RuleFailure& failure) {
        EXPECT_EQ(failure.Kind(), FailureKind::Analysis);
    }
    record.codes = {};
    try {
        RunAnalysis(*FindAnalysis("analyze"), record, FindAnalysis("analyze")->Arguments());
        ADD_FAILURE() << "no codes gave figures";
    } catch (const RuleFailure& failure) {
        EXPECT_EQ(failure.Kind(), FailureKind::EmptyRecord);
    }
}

}  // namespace
}  // namespace tz4870
