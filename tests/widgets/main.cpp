#include <gmock/gmock.h>

#include <QApplication>

// The fields and dialogs need an application object; the offscreen platform
// keeps every window off the screen.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
