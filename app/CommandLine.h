#pragma once

#include <string>
#include <vector>

namespace tz4870 {

// What the window's command line asks for. Read before the toolkit starts,
// so that --help and --version need no display and a mistyped option is
// refused instead of being passed over in silence.
struct CommandLine {
    enum class Action { Run, Help, Version, Refuse };

    Action action = Action::Run;
    // A data file to show as Load Data would; empty for none.
    std::string dataFile;
    // Why the line was refused, for standard error.
    std::string error;

    static CommandLine Parse(const std::vector<std::string>& arguments);
    // `program` is the name the usage is given for.
    static std::string Usage(const std::string& program);
};

}  // namespace tz4870
