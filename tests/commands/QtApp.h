#pragma once

#include <QApplication>

// Windows need one application object for the whole test program; it is
// made on first use so that the plain tests in this folder run without it.
inline QApplication& QtApp() {
    static int argc = 1;
    static char name[] = "commands_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}
