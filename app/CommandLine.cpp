/*
 * Turns the argument list into one action in a single pass from left to right, and supplies the
 * help text. The first help, version or faulty argument ends the pass and drops any file name
 * already read, so the earliest one decides.
 */
#include "app/CommandLine.h"

namespace tz4870 {

CommandLine CommandLine::Parse(const std::vector<std::string>& arguments) {
    CommandLine line;
    bool optionsEnded = false;
    for (const std::string& argument : arguments) {
        // Only the first -- is swallowed; after it, even --help or another -- counts as a file
        // name.
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && (argument == "--help" || argument == "-h")) {
            return {Action::Help, {}, {}};
        } else if (!optionsEnded && argument == "--version") {
            // Later arguments go unchecked, so --version --bad still shows the version.
            return {Action::Version, {}, {}};
        } else if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
            // A lone - has size 1 and falls through to be taken as a file name.
            return {Action::Refuse, {}, "unknown option '" + argument + "'"};
        } else if (!line.dataFile.empty()) {
            return {Action::Refuse, {}, "only one data file can be opened, not '" + argument + "' as well"};
        } else if (argument.empty()) {
            // An empty dataFile means that none was given, so accepting this would hide the
            // argument and let a second file pass.
            return {Action::Refuse, {}, "the data file name is empty"};
        } else {
            line.dataFile = argument;
        }
    }
    return line;
}

std::string CommandLine::Usage(const std::string& program) {
    return "Usage: " + program +
           " [OPTION]... [FILE.adc]\n"
           "Live trace, histogram, DC value and RMS noise of a precision ADC behind an\n"
           "HX814 controller. With FILE.adc, the window opens showing that data file, as\n"
           "File > Load Data shows it.\n"
           "\n"
           "  -h, --help     show this help and exit\n"
           "      --version  show the version and exit\n"
           "\n"
           "Environment:\n"
           "  TZ4870_SIMULATE  1, or key=value pairs separated by ';', for a simulated\n"
           "                   controller (see the manual)\n"
           "  TZ4870_PORTS     serial ports to look at besides the USB adapters,\n"
           "                   separated by ':'\n"
           "\n"
           "Exit status: 0 when the window closes normally, 2 for a command line or\n"
           "TZ4870_SIMULATE it cannot use.\n";
}

}  // namespace tz4870
