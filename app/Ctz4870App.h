#pragma once

#include <QApplication>
#include <string>

#include "app/AppSettings.h"

namespace tz4870 {

// The program: starts the toolkit, builds the main window, runs it modally
// and ends when it closes. There is no other window and no loop of the
// program's own.
class Ctz4870App : public QApplication {
    Q_OBJECT

  public:
    Ctz4870App(int& argc, char** argv);

    // Runs the whole program; the result is the process's exit code. A
    // non-empty `dataFile` is shown as Load Data would show it.
    int InitInstance(const std::string& dataFile = {}, AppSettings settings = {});

    // The folder of the program file: the text before the last '/' found from
    // the last character down to the second; empty when there is none.
    static std::string AppFolderOf(const std::string& programPath);
};

}  // namespace tz4870
