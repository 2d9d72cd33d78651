/*
 * Turns the manual's path or a product page into a URL and hands it to the shell; both commands
 * share one path, which shows the URL in a box when it could not be opened. The About box instead
 * runs modally here.
 */
#include "app/HelpCommands.h"

#include <QFileInfo>
#include <QUrl>

#include "app/CAboutDlg.h"
#include "app/DisplayTimer.h"
#include "app/ManualLocation.h"
#include "app/ProductPage.h"
#include "platform/shell/Shell.h"

namespace tz4870 {

void HelpCommands::OnHelpContents(const std::string& appFolder) {
    const auto manual = ManualLocation::Find(
        appFolder, [](const std::string& path) { return QFileInfo(QString::fromStdString(path)).isFile(); });
    if (!manual) {
        std::string text = "The manual was not found. It is looked for at:";
        for (const std::string& candidate : ManualLocation::Candidates(appFolder)) text += "\n" + candidate;
        shell.ShowMessageBox({ShellOwner{&window}, "Help", text, ShellButtons::Ok, ShellIcon::Warning});
        return;
    }
    // The path is made absolute because a file URL cannot express a relative one. Full encoding
    // turns a space into %20, so the address stays in one piece.
    const QString absolute = QFileInfo(QString::fromStdString(*manual)).absoluteFilePath();
    OpenInBrowser(QUrl::fromLocalFile(absolute).toString(QUrl::FullyEncoded).toStdString(), "Help");
}

void HelpCommands::OnProductPage(const std::string& partName) {
    OpenInBrowser(ProductPage::Url(settings.productSearchAddress, partName), "View Product Page");
}

void HelpCommands::OpenInBrowser(const std::string& url, const char* caption) {
    if (shell.OpenUrl(url)) return;
    shell.ShowMessageBox({ShellOwner{&window}, caption, "No program could be found to open\n" + url,
                          ShellButtons::Ok, ShellIcon::Warning});
}

void HelpCommands::OnAbout() {
    // Declared ahead of the modal call, so its destructor resumes the tick only once the box has
    // closed.
    DisplayTimer::Pause pause(timer);
    shell.RunModal("CAboutDlg", [this] {
        CAboutDlg about(&window);
        return about.exec() == QDialog::Accepted ? DialogResult::Ok : DialogResult::Cancel;
    });
}

}  // namespace tz4870
