#include <gmock/gmock.h>

#include <QApplication>

// The fields and dialogs need an application object. Test discovery runs
// this program at build time without the tests' environment, so the
// offscreen platform is the default here too: no display is needed.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
