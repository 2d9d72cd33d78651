#include <algorithm>
#include <csignal>
#include <iostream>
#include <sstream>
#include <string>

#include "tools/cli/AnalysisCommand.h"
#include "tools/cli/CliCommand.h"
#include "platform/files/StandardOutput.h"
#include "tools/cli/CliDriver.h"
#include "tools/cli/PortSignals.h"

using namespace tz4870;

// The list is created on the first call, so static initialisers in other source files can add to
// it in whatever order they run.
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
    out << "\nRun 'tz4870-cli COMMAND --help' for a command's options. In every command\n"
           "'--' ends the options: a word after it is an argument, even one that\n"
           "begins with '-' (tz4870-cli stats -- -x.adc).\n\n"
           "Every command exits 8, after one line on stderr naming the reason, when its\n"
           "standard output cannot be written (a full disk, a file size limit).\n";
}

// Runs the command line; the exit status before standard output is closed.
int Run(const std::vector<std::string>& args) {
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
        // After "--" every word is an argument, even "--help".
        const auto options = std::find(rest.begin(), rest.end(), "--");
        if (std::find(rest.begin(), options, "--help") != options || std::find(rest.begin(), options, "-h") != options) {
            std::cout << command.usage;
            return 0;
        }
        return command.run(rest, std::cout, std::cerr);
    }
    std::cerr << "tz4870-cli: unknown command '" << args[0] << "'\n\n";
    PrintOverview(std::cerr);
    return 2;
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
    CheckStandardOutput();
    RegisterAnalysisCommands();
    const std::vector<std::string> args(argv + 1, argv + argc);
    const int status = Run(args);
    // Output that did not reach its file or pipe is a failure whatever the
    // command made of its work: a script must not take a cut result.
    const std::string program = args.empty() ? "tz4870-cli" : "tz4870-cli " + args[0];
    if (!FinishStandardOutput(program)) return status == kExitOk ? kExitFile : status;
    return status;
}
