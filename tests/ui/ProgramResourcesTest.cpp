#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include "ui/ProgramResources.h"

namespace tz4870 {

namespace {

// Every icon role has an image that draws something at the button size.
TEST(ProgramResources, EveryIconRoleHasAnImage) {
    for (const int id : {128, 193, 194, 195, 196, 197, 198, 199, 200, 201, 202, 204, 205}) {
        SCOPED_TRACE(id);
        const QIcon icon = ProgramIcon(id);
        ASSERT_FALSE(icon.isNull());
        const QImage image = icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), QSize(32, 32));
        int opaque = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) opaque += qAlpha(image.pixel(x, y)) > 0;
        EXPECT_GT(opaque, 50);
    }
    EXPECT_TRUE(ProgramIcon(203).isNull());
}

}  // namespace

}  // namespace tz4870
