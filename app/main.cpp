#include <csignal>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "app/AppSettings.h"
#include "app/CommandLine.h"
#include "app/Ctz4870App.h"
#include "platform/files/StandardOutput.h"

using namespace tz4870;

int main(int argc, char** argv) {
    // Answered before the application exists, so that it needs no display.
    const CommandLine line = CommandLine::Parse(std::vector<std::string>(argv + 1, argv + argc));
    switch (line.action) {
        case CommandLine::Action::Help:
            std::cout << CommandLine::Usage("tz4870");
            return FinishStandardOutput("tz4870") ? 0 : 8;
        case CommandLine::Action::Version:
            std::cout << "tz4870 " TZ4870_VERSION "\n";
            return FinishStandardOutput("tz4870") ? 0 : 8;
        case CommandLine::Action::Refuse:
            std::cerr << "tz4870: " << line.error << "\nTry 'tz4870 --help' for more information.\n";
            return 2;
        case CommandLine::Action::Run:
            break;
    }
    // Checked as the options are, before the toolkit starts.
    AppSettings settings;
    try {
        settings = AppSettings::FromEnvironment();
    } catch (const std::invalid_argument& error) {
        std::cerr << "tz4870: " << error.what() << "\n";
        return 2;
    }
    // Past a file-size limit a write then fails with EFBIG, which the file
    // writers handle like a full disk, instead of killing the program in the
    // middle of a line.
    std::signal(SIGXFSZ, SIG_IGN);
    // The toolkit is given the program name only: every argument has been read.
    int toolkitArgc = 1;
    Ctz4870App app(toolkitArgc, argv);
    return app.InitInstance(line.dataFile, std::move(settings));
}
