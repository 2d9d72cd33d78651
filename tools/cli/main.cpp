#include <algorithm>
#include <csignal>
#include <iostream>
#include <sstream>
#include <string>

#include "tools/cli/AnalysisCommand.h"
#include "tools/cli/CliCommand.h"
#include "tools/cli/PortSignals.h"

using namespace tz4870;

std::vector<CliCommand>& tz4870::CliCommands() {
    static std::vector<CliCommand> commands;
    return commands;
}

namespace {

// A column of names and summaries wrapped within 79 columns, at least two
// spaces between them: the form help2man turns into the manual page's list.
void PrintOverview(std::ostream& out) {
    out << "usage: tz4870-cli COMMAND [OPTIONS]\n\ncommands:\n";
    auto commands = CliCommands();
    std::sort(commands.begin(), commands.end(),
              [](const CliCommand& a, const CliCommand& b) { return a.name < b.name; });
    std::size_t widest = 0;
    for (const auto& command : commands) widest = std::max(widest, command.name.size());
    const std::size_t indent = 2 + widest + 2;
    constexpr std::size_t kWidth = 79;
    for (const auto& command : commands) {
        std::string line = "  " + command.name + std::string(indent - 2 - command.name.size(), ' ');
        std::size_t column = line.size();
        std::istringstream words(command.summary);
        bool first = true;
        for (std::string word; words >> word; first = false) {
            if (!first && column + 1 + word.size() > kWidth) {
                out << line << '\n';
                line = std::string(indent, ' ');
                column = indent;
                first = true;
            }
            if (!first) {
                line += ' ';
                ++column;
            }
            line += word;
            column += word.size();
        }
        out << line << '\n';
    }
    out << "\nRun 'tz4870-cli COMMAND --help' for a command's options.\n";
}

}  // namespace

int main(int argc, char** argv) {
    // Past a file-size limit a write then fails with EFBIG, which the file
    // writers handle like a full disk, instead of killing the program in the
    // middle of a line.
    std::signal(SIGXFSZ, SIG_IGN);
    // Before any command can open a port, so that no signal finds one
    // held without a handler to let it go.
    ReleasePortsOnSignals();
    RegisterAnalysisCommands();
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "--version") {
        std::cout << "tz4870-cli " TZ4870_VERSION "\n";
        return 0;
    }
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        PrintOverview(args.empty() ? std::cerr : std::cout);
        return args.empty() ? 2 : 0;
    }
    for (const auto& command : CliCommands()) {
        if (command.name != args[0]) continue;
        std::vector<std::string> rest(args.begin() + 1, args.end());
        if (std::find(rest.begin(), rest.end(), "--help") != rest.end() ||
            std::find(rest.begin(), rest.end(), "-h") != rest.end()) {
            std::cout << command.usage;
            return 0;
        }
        return command.run(rest, std::cout, std::cerr);
    }
    std::cerr << "tz4870-cli: unknown command '" << args[0] << "'\n\n";
    PrintOverview(std::cerr);
    return 2;
}
