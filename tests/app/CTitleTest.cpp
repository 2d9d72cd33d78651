#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "app/CTitle.h"

namespace tz4870 {

namespace {

QImage Render(CTitle& title) {
    QImage image(title.size(), QImage::Format_RGB32);
    // A background that is neither the box's black nor its white, so a pixel still at 200 shows
    // that nothing was painted there.
    image.fill(QColor(200, 200, 200));
    QPainter painter(&image);
    title.DrawItem(painter, 96);
    return image;
}

// The status box: outlined in black from x 205 to the right edge and from
// the top to y 24, filled white; nothing of it below.
TEST(CTitleTest, StatusBoxCoversItsRectangleAndNoMore) {
    CTitle title(nullptr);
    title.resize(500, 55);
    title.SetNameText(L"");
    const QImage image = Render(title);
    EXPECT_EQ(image.pixelColor(205, 0), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(205, 24), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(499, 12), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(300, 24), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(300, 12), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(300, 25), QColor(200, 200, 200));
    EXPECT_EQ(image.pixelColor(204, 12), QColor(200, 200, 200));
}

TEST(CTitleTest, NameInDarkRedAtTheLeftStatusInBlackInTheBox) {
    CTitle title(nullptr);
    title.resize(500, 55);
    title.SetNameText(L"TZ48010C-2");
    title.SetStatusText(L"DC: 2048 (2.048 Volts), RMS Noise 0.5");
    const QImage image = Render(title);

    int red = 0;
    int black = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // An exact match skips the blended pixels at smoothed glyph edges, so the counts are
            // compared with low minimums and not with exact numbers.
            if (pixel == QColor(128, 0, 0)) {
                ++red;
                EXPECT_LT(x, 205) << "the name stays left of the box here";
            }
            // The strict bounds leave out the outline at y 0, y 24 and x 499, so the black counted
            // here is text.
            if (pixel == QColor(Qt::black) && x > 210 && x < 499 && y > 0 && y < 24) ++black;
        }
    }
    EXPECT_GT(red, 100);
    EXPECT_GT(black, 50) << "status text inside the box";
}

TEST(CTitleTest, ANarrowTitleDrawsNoBox) {
    CTitle title(nullptr);
    title.resize(150, 55);
    title.SetNameText(L"");
    const QImage image = Render(title);
    // At 150 pixels the strip ends before x 205, where the box would start; row 0 is where its top
    // edge would show.
    for (int x = 0; x < 150; ++x) EXPECT_NE(image.pixelColor(x, 0), QColor(Qt::black)) << x;
}

// At the window's first width a long file name gives way in its middle: the
// figures before it and the count after it stay whole, and nothing of the
// line runs past the box.
TEST(CTitleTest, ALongSourceIsElidedInTheMiddleNeverCut) {
    CTitle title(nullptr);
    title.resize(813, 55);
    const std::wstring source = L"measurements_of_the_long_linearity_run_w.adc";
    title.SetStatusText(L"DC: 1999 (1.999 Volts), RMS Noise 1182.09",
                        L" (1.18209 Volts), " + source + L": 30000 points", source);
    const CTitle::ShownLine shown = title.ShownStatus(96);
    const std::string text = shown.text.toStdString();
    EXPECT_TRUE(shown.text.startsWith("DC: 1999 (1.999 Volts), RMS Noise 1182.09 (1.18209 Volts), meas"))
        << text;
    EXPECT_TRUE(shown.text.endsWith("w.adc: 30000 points")) << text;
    EXPECT_TRUE(shown.text.contains(QChar(0x2026))) << text;
    QFont font(QStringLiteral("Lucida Sans Unicode"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(static_cast<int>(shown.points * 96 / 72.0 + 0.5));
    EXPECT_LE(QFontMetrics(font).horizontalAdvance(shown.text), 813 - 1 - 210);
    EXPECT_GE(shown.points, 10);

    // A line that fits is shown as it is, in the 14-point font.
    title.resize(2000, 55);
    EXPECT_EQ(title.ShownStatus(96).text.toStdWString(), title.StatusText() + title.DetailText());
    EXPECT_EQ(title.ShownStatus(96).points, 14);
}

}  // namespace

}  // namespace tz4870
