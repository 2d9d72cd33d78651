/*
 * Checks that the about box shows its version and notice uncut and that its default button accepts
 * and hides it.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "app/CAboutDlg.h"

namespace tz4870 {

namespace {

TEST(CAboutDlg, ShowsVersionAndNoticeInFullAndOkCloses) {
    CAboutDlg box;
    EXPECT_EQ(box.windowTitle(), "About tz4870");
    const auto* version = box.findChild<QLabel*>("aboutVersion");
    const auto* notice = box.findChild<QLabel*>("aboutNotice");
    ASSERT_NE(version, nullptr);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(version->text(), "tz4870, Version 1.1.2");
    EXPECT_FALSE(notice->text().isEmpty());
    for (const QLabel* label : {version, notice}) {
        // A hint wider than the label would mean that text is cut off.
        EXPECT_LE(label->sizeHint().width(), label->width()) << label->text().toStdString();
        EXPECT_LE(label->geometry().right(), box.width());
    }
    auto* ok = box.findChild<QPushButton*>("aboutOk");
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->isDefault());
    // show() returns at once, unlike exec(), so the test itself can click and then look at the
    // result.
    box.show();
    ok->click();
    EXPECT_EQ(box.result(), QDialog::Accepted);
    EXPECT_FALSE(box.isVisible());
}

}  // namespace

}  // namespace tz4870
