/*
 * Checks the verdict CheckOutputPath gives on a path, given the input file and the force flag. The
 * test works in a fresh folder that holds plain files, a subfolder, links and a fifo. The table
 * refers to those entries by name, so SetUp and the table have to change together.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "rules/OutputPath.h"

namespace tz4870 {
namespace {

namespace fs = std::filesystem;

class OutputPath : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("tz4870_output_path_" + std::to_string(::getpid()));
        // A folder left by an earlier process with the same id would make create_symlink throw,
        // since it does not replace an existing entry.
        fs::remove_all(folder);
        fs::create_directories(folder / "sub");
        std::ofstream(folder / "input.adc") << "x";
        std::ofstream(folder / "old.png") << "x";
        fs::create_symlink(folder / "input.adc", folder / "link.adc");
        // Nothing creates "gone", so a check that follows the link finds no file there; without
        // force the link itself must still count as existing.
        fs::create_symlink(folder / "gone", folder / "dangling.png");
        ::mkfifo((folder / "fifo").c_str(), 0600);
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path folder;
};

TEST_F(OutputPath, RefusesWhatARenameCouldNotReplaceOrAnOpenCouldBlockOn) {
    const fs::path input = folder / "input.adc";
    struct Case {
        const char* name;
        bool force;
        OutputProblem problem;
    } cases[] = {
        {"new.png", false, OutputProblem::None},        {"old.png", false, OutputProblem::Exists},
        {"old.png", true, OutputProblem::None},         {"input.adc", true, OutputProblem::IsInput},
        {"link.adc", true, OutputProblem::IsInput},     {"sub", true, OutputProblem::IsFolder},
        {"fifo", true, OutputProblem::NotRegular},      {"fifo", false, OutputProblem::NotRegular},
        {"dangling.png", false, OutputProblem::Exists}, {"dangling.png", true, OutputProblem::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckOutputPath(folder / c.name, input, c.force), c.problem)
            << c.name << " force " << c.force;
    EXPECT_EQ(CheckOutputPath("/dev/null", {}, true), OutputProblem::NotRegular);
    EXPECT_EQ(KindOf(OutputProblem::IsInput), FailureKind::Usage);
    EXPECT_EQ(KindOf(OutputProblem::NotRegular), FailureKind::File);
}

}  // namespace
}  // namespace tz4870
