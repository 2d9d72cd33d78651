#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <clocale>

// The main window needs an application object; the offscreen platform keeps
// the tests free of a display (discovery runs outside ctest's environment).
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The window reads its preferences at start-up and writes them when it
    // closes; the tests keep theirs away from the user's own.
    QTemporaryDir appData;
    qputenv("APPDATA", appData.path().toLocal8Bit());
    std::setlocale(LC_NUMERIC, "C");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
