#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <clocale>
#include <fstream>

// The windows here stand on two screens of 1600 x 1000 device pixels side by
// side, the second at a scale of 1.5 (1067 x 667 logical pixels), and a
// third 900 pixels wide, as the offscreen platform lets a test describe them.
int main(int argc, char** argv) {
    QTemporaryDir folder;
    const QString config = folder.filePath(QStringLiteral("screens.json"));
    std::ofstream(config.toStdString())
        << R"({"windowFrameMargins": true, "screens": [)"
           R"({"name": "plain", "x": 0, "y": 0, "width": 1600, "height": 1000, "logicalDpi": 96, "dpr": 1},)"
           R"({"name": "scaled", "x": 1600, "y": 0, "width": 1600, "height": 1000, "logicalDpi": 144, "logicalBaseDpi": 96},)"
           R"({"name": "narrow", "x": 3200, "y": 0, "width": 900, "height": 1000, "logicalDpi": 96, "dpr": 1}]})";
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    qputenv("APPDATA", folder.filePath(QStringLiteral("appdata")).toLocal8Bit());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
