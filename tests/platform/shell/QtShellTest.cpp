/*
 * Checks the Qt side of the shell layer: filter strings turned into Qt name filters, a widget
 * pointer carried through a ShellOwner and back, and PrintSettings turned into a QPrinter by
 * MakePrinter and read back by PrintSettingsOf. Widgets need a QApplication, so the file has its
 * own main, which builds one before the tests run.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPageLayout>
#include <QPrinter>
#include <QWidget>

#include "platform/shell/QtPrinterSettings.h"
#include "platform/shell/QtShell.h"
#include "platform/shell/ScriptedShell.h"

using namespace tz4870;

namespace {

TEST(QtShellTest, FilterListsBecomeQtNameFilters) {
    struct Case {
        const char* classic;
        const char* qt;
    };
    // The classic form alternates labels and patterns, split by bars. A label without a pattern
    // gains one in brackets, with semicolons turned into spaces (second case); a label that
    // already shows its pattern is kept as it is. The closing double bar may be absent.
    const Case cases[] = {
        {"ADC Files (*.adc)|*.adc|All Files (*.*)|*.*||", "ADC Files (*.adc);;All Files (*.*)"},
        {"Data|*.adc;*.txt||", "Data (*.adc *.txt)"},
        {"Text (*.txt)|*.txt", "Text (*.txt)"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(QtShell::ToQtFilter(c.classic).toStdString(), c.qt) << c.classic;
}

TEST(QtShellTest, OwnerCarriesTheWidget) {
    QWidget widget;
    EXPECT_EQ(QtShell::WidgetOf(QtShell::OwnerOf(&widget)), &widget);
    EXPECT_FALSE(QtShell::OwnerOf(nullptr));
}

// The printing code sets the printer up again from what the dialog returned;
// a PDF printer must come back as the same page in the same orientation.
TEST(QtPrinterSettingsTest, PdfPrinterSurvivesTheRoundTrip) {
    for (const bool landscape : {false, true}) {
        const PrintSettings asked = ScriptedShell::PdfPrinter("/tmp/tz4870-shell-test.pdf", landscape);
        const auto printer = MakePrinter(asked);
        EXPECT_EQ(printer->outputFormat(), QPrinter::PdfFormat);
        EXPECT_EQ(printer->pageLayout().orientation(),
                  landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        EXPECT_EQ(printer->resolution(), 300);

        const PrintSettings back = PrintSettingsOf(*printer);
        EXPECT_EQ(back.outputFile, asked.outputFile);
        EXPECT_TRUE(back.printerName.empty());
        EXPECT_EQ(back.landscape, landscape);
        // The paper size is that of the upright sheet in both passes: landscape turns the page but
        // leaves 210 by 297 mm as they are.
        EXPECT_NEAR(back.paperWidthMm, 210, 0.5);
        EXPECT_NEAR(back.paperHeightMm, 297, 0.5);
        EXPECT_EQ(back.resolution, 300);

        // The page is at least as wide as high exactly in landscape.
        const QRect page = printer->pageLayout().paintRectPixels(printer->resolution());
        EXPECT_EQ(page.width() >= page.height(), landscape);
    }
}

TEST(QtPrinterSettingsTest, MarginsStayWithTheirEdgesInLandscape) {
    PrintSettings asked = ScriptedShell::PdfPrinter("/tmp/tz4870-shell-test.pdf", true);
    // Four different values, so that margins turned along with the page or swapped between edges
    // would show.
    asked.marginLeftMm = 10;
    asked.marginTopMm = 20;
    asked.marginRightMm = 30;
    asked.marginBottomMm = 40;
    const PrintSettings back = PrintSettingsOf(*MakePrinter(asked));
    EXPECT_NEAR(back.marginLeftMm, 10, 0.1);
    EXPECT_NEAR(back.marginTopMm, 20, 0.1);
    EXPECT_NEAR(back.marginRightMm, 30, 0.1);
    EXPECT_NEAR(back.marginBottomMm, 40, 0.1);
}

}  // namespace

int main(int argc, char** argv) {
    // Test discovery runs the program outside ctest's environment.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Must be built after the platform variable is set, because the constructor picks the platform
    // plugin, and before any test creates a widget.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
