#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace tz4870 {

// One subcommand of tz4870-cli. Each command lives in its own source file and
// registers itself with a static CliRegistration, so that commands can be
// added without touching the dispatcher.
struct CliCommand {
    std::string name;
    std::string summary;
    std::string usage;  // full --help text
    // Runs with the arguments after the command name; returns the exit status.
    std::function<int(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)> run;
};

std::vector<CliCommand>& CliCommands();

struct CliRegistration {
    explicit CliRegistration(CliCommand command) { CliCommands().push_back(std::move(command)); }
};

}  // namespace tz4870
