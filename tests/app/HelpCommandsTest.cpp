/*
 * Checks the help commands by the addresses and dialogs that the scripted shell records instead of
 * opening them, and checks the manual's text against the menu. The manual is found relative to the
 * application folder, so the tests point SetAppFolder at temporary folders before giving the
 * command.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <fstream>
#include <sstream>

#include "app/MainMenu.h"
#include "app/ProductPage.h"
#include "tests/app/CommandsFixture.h"

namespace tz4870 {

namespace {

using namespace MenuCommand;

using HelpCommandsTest = CommandsFixture;

TEST_F(HelpCommandsTest, ContentsOpensTheInstalledManualAsALocalPage) {
    QTemporaryDir install;
    const QString bin = install.filePath("bin");
    const QString manualFolder = install.filePath("share/tz4870/manual");
    // The manual is looked for at ../share/tz4870/manual from the application folder, so bin has
    // to exist for the ".." to resolve.
    ASSERT_TRUE(QDir().mkpath(bin));
    ASSERT_TRUE(QDir().mkpath(manualFolder));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(SourceTree() + "/docs/manual/index.html"),
                            manualFolder + "/index.html"));
    Open();
    dialog->SetAppFolder(bin.toStdString());
    dialog->OnCommand(kHelpContents);
    ASSERT_EQ(shell.OpenedUrls().size(), 1u);
    const QUrl opened(QString::fromStdString(shell.OpenedUrls()[0]));
    EXPECT_TRUE(opened.isLocalFile());
    // The opened path may still contain "bin/..", so both sides are resolved before they are
    // compared.
    EXPECT_EQ(QFileInfo(opened.toLocalFile()).canonicalFilePath(),
              QFileInfo(manualFolder + "/index.html").canonicalFilePath());
    EXPECT_TRUE(shell.Boxes().empty());
}

TEST_F(HelpCommandsTest, ContentsWithoutAManualSaysWhereItLooked) {
    QTemporaryDir empty;
    Open();
    dialog->SetAppFolder(empty.path().toStdString());
    dialog->OnCommand(kHelpContents);
    EXPECT_TRUE(shell.OpenedUrls().empty());
    ASSERT_EQ(shell.Boxes().size(), 1u);
    // The box quotes the path as it was put together, with the ".." left in.
    EXPECT_NE(
        shell.Boxes()[0].request.text.find(empty.path().toStdString() + "/../share/tz4870/manual/index.html"),
        std::string::npos);
    EXPECT_TRUE(dialog->IsTimerRunning());
}

// The manual describes the commands of the menu; one that loses an entry
// when the menu changes has gone stale.
TEST(Manual, NamesEveryMenuCommand) {
    std::ifstream file(SourceTree() + "/docs/manual/index.html");
    ASSERT_TRUE(file);
    std::stringstream contents;
    contents << file.rdbuf();
    const std::string manual = contents.str();
    for (const MainMenu::Popup& popup : MainMenu::Layout()) {
        for (const MainMenu::Item& item : popup.items) {
            if (item.id == 0) continue;
            // The & marks the shortcut letter in a menu text and does not appear in the manual.
            std::string text = QString::fromUtf8(item.text).remove('&').toStdString();
            // Removing every & also takes the one that belongs to this name, leaving two spaces;
            // the manual writes it as an HTML entity.
            if (text == "Reset Zoom  Pan") text = "Reset Zoom &amp; Pan";
            EXPECT_NE(manual.find(text), std::string::npos) << text;
        }
    }
    for (const char* topic : {"user_preferences.txt", "TZ4870_SIMULATE", "END", "Logging complete."}) {
        EXPECT_NE(manual.find(topic), std::string::npos) << topic;
    }
}

TEST_F(HelpCommandsTest, ProductPageSearchesForTheAttachedPart) {
    AddBoard("part=TZ48016C-6;noise=0");
    AppSettings settings;
    // The part name is appended to the address as it stands, so the address has to end where the
    // name belongs, here after "part=".
    settings.productSearchAddress = "https://parts.example.org/find?site=all&part=";
    Open(settings);
    dialog->OnCommand(kProductPage);
    EXPECT_EQ(shell.OpenedUrls(),
              std::vector<std::string>{"https://parts.example.org/find?site=all&part=TZ48016C-6"});

    // When the address cannot be opened, a box has to name the part instead.
    shell.SetOpenUrlResult(false);
    dialog->Menu().Action(kProductPage)->trigger();
    ASSERT_EQ(shell.Boxes().size(), 1u);
    EXPECT_EQ(shell.Boxes()[0].request.title, "View Product Page");
    EXPECT_NE(shell.Boxes()[0].request.text.find("TZ48016C-6"), std::string::npos);
}

TEST_F(HelpCommandsTest, WithoutADeviceTheProductPageSearchesForNoDevice) {
    Open();
    dialog->OnCommand(kProductPage);
    EXPECT_EQ(shell.OpenedUrls(),
              std::vector<std::string>{std::string(ProductPage::kDefaultSearchAddress) + "NoDevice"});
}

TEST_F(HelpCommandsTest, AboutRunsModallyWithTheTimerStopped) {
    Open();
    // Starts as true so that the test fails if the dialog never runs and the callback leaves it
    // unset.
    bool timerDuringBox = true;
    // The callback runs in place of the modal box, which is the moment when the timer has to be
    // stopped.
    shell.QueueDialog([&] {
        timerDuringBox = dialog->IsTimerRunning();
        return DialogResult::Ok;
    });
    dialog->Menu().Action(kAbout)->trigger();
    EXPECT_EQ(shell.ModalDialogs(), std::vector<std::string>{"CAboutDlg"});
    EXPECT_FALSE(timerDuringBox);
    EXPECT_TRUE(dialog->IsTimerRunning());
}

}  // namespace

}  // namespace tz4870
