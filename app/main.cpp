#include <csignal>
#include <cstring>
#include <iostream>

#include "app/Ctz4870App.h"

using namespace tz4870;

int main(int argc, char** argv) {
    // Answered before the application exists, so that it needs no display.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::cout << "tz4870 " TZ4870_VERSION "\n";
        return 0;
    }
    // Past a file-size limit a write then fails with EFBIG, which the file
    // writers handle like a full disk, instead of killing the program in the
    // middle of a line.
    std::signal(SIGXFSZ, SIG_IGN);
    Ctz4870App app(argc, argv);
    return app.InitInstance();
}
