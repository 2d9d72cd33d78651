/*
 * Carries out the shell's requests with Qt's own dialogs. Each call translates the request into
 * Qt's terms, blocks in the dialog until the user is done, and translates the outcome back, so
 * callers see no Qt types in the results. A dialog for a file, a colour or printing that the user
 * dismisses gives an empty optional. Text crosses the border as UTF-8 in std::string.
 */
#include "platform/shell/QtShell.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QStringList>
#include <QUrl>
#include <thread>

#include "platform/shell/QtPrinterSettings.h"

namespace tz4870 {

namespace {

// The switch has no default, which lets a compiler warn when a new icon is added but not handled
// here.
QMessageBox::Icon ToQt(ShellIcon icon) {
    switch (icon) {
        case ShellIcon::Error:
            return QMessageBox::Critical;
        case ShellIcon::Warning:
            return QMessageBox::Warning;
        case ShellIcon::Information:
            return QMessageBox::Information;
        case ShellIcon::Question:
            return QMessageBox::Question;
        case ShellIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons ToQt(ShellButtons buttons) {
    switch (buttons) {
        case ShellButtons::Ok:
            return QMessageBox::Ok;
        case ShellButtons::OkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case ShellButtons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case ShellButtons::YesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case ShellButtons::RetryCancel:
            return QMessageBox::Retry | QMessageBox::Cancel;
    }
    // Reached only by a value outside the enumeration; the box then still has a button to close
    // it.
    return QMessageBox::Ok;
}

}  // namespace

// Works through the text in pairs. "Images|*.bmp;*.dib||" splits into "Images", "*.bmp;*.dib" and
// two empty parts; the first pair becomes "Images (*.bmp *.dib)", and the empty text of the second
// ends the loop. A last part without a partner is dropped.
QString QtShell::ToQtFilter(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split(u'|');
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) break;
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        QString text = parts[i];
        // A text that already ends with its patterns, such as "Text (*.txt)", is left alone so
        // that they are not shown twice. The comparison uses the patterns after semicolons have
        // become spaces.
        if (!text.endsWith(QStringLiteral("(%1)").arg(patterns)))
            text += QStringLiteral(" (%1)").arg(patterns);
        entries << text;
    }
    return entries.join(QStringLiteral(";;"));
}

namespace {

// Shared by saving and opening; mode decides whether the name may be new (AnyFile) or must belong
// to an existing file.
std::optional<std::string> RunFileDialog(const FileDialogRequest& request, QFileDialog::AcceptMode mode) {
    QFileDialog dialog(QtShell::WidgetOf(request.owner));
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilter(QtShell::ToQtFilter(request.filter));
    dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
    if (mode == QFileDialog::AcceptSave && !request.confirmOverwrite)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // The folder is set before the name, because a bare name is taken to lie in the dialog's
    // current folder.
    if (!request.initialFolder.empty()) dialog.setDirectory(QString::fromStdString(request.initialFolder));
    if (!request.initialName.empty()) dialog.selectFile(QString::fromStdString(request.initialName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().constFirst().toStdString();
}

}  // namespace

ShellAnswer QtShell::ShowMessageBox(const MessageBoxRequest& request) {
    QMessageBox box(ToQt(request.icon), QString::fromStdString(request.title),
                    QString::fromStdString(request.text), ToQt(request.buttons), WidgetOf(request.owner));
    switch (box.exec()) {
        case QMessageBox::Ok:
            return ShellAnswer::Ok;
        case QMessageBox::Yes:
            return ShellAnswer::Yes;
        case QMessageBox::No:
            return ShellAnswer::No;
        case QMessageBox::Retry:
            return ShellAnswer::Retry;
        default:
            break;
    }
    // Any other way of ending the box counts as Cancel, except when Ok was the only answer on
    // offer.
    return request.buttons == ShellButtons::Ok ? ShellAnswer::Ok : ShellAnswer::Cancel;
}

std::optional<std::string> QtShell::SaveFileDialog(const FileDialogRequest& request) {
    return RunFileDialog(request, QFileDialog::AcceptSave);
}

std::optional<std::string> QtShell::OpenFileDialog(const FileDialogRequest& request) {
    return RunFileDialog(request, QFileDialog::AcceptOpen);
}

// The dialog works on the local printer and writes the user's choices into it, so after acceptance
// the settings are read from the printer, not from the dialog.
std::optional<PrintSettings> QtShell::PrintDialog(const PrintRequest& request) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(request.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setFromTo(request.fromPage, request.toPage);
    QPrintDialog dialog(&printer, WidgetOf(request.owner));
    // Limits the range the user can type to the pages that exist in the request.
    dialog.setMinMax(request.fromPage, request.toPage);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, request.allowSelection);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, request.allowPrintToFile);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return PrintSettingsOf(printer);
}

// Colours are packed with red in the lowest byte, then green, then blue. 0xFF8000 therefore means
// red 0x00, green 0x80 and blue 0xFF, and choosing it unchanged returns the same number. Bits
// above the lowest 24 are dropped.
std::optional<std::uint32_t> QtShell::PickColor(ShellOwner owner, std::uint32_t initial) {
    const QColor start(initial & 0xFF, (initial >> 8) & 0xFF, (initial >> 16) & 0xFF);
    const QColor chosen = QColorDialog::getColor(start, WidgetOf(owner));
    // Qt reports a cancelled colour dialog as an invalid colour.
    if (!chosen.isValid()) return std::nullopt;
    return static_cast<std::uint32_t>(chosen.red()) | static_cast<std::uint32_t>(chosen.green()) << 8 |
           static_cast<std::uint32_t>(chosen.blue()) << 16;
}

// The name has no use here: the dialog is simply run, on the caller's thread, and its result
// handed back.
DialogResult QtShell::RunModal(std::string_view, const std::function<DialogResult()>& run) {
    return run();
}

bool QtShell::OpenUrl(const std::string& url) {
    // Strict parsing refuses a malformed address instead of repairing it. False thus means either
    // a bad address or that the desktop could not open it.
    const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
    if (!parsed.isValid()) return false;
    return QDesktopServices::openUrl(parsed);
}

// Blocks the calling thread; on the user interface thread no events are handled until it returns.
void QtShell::Sleep(std::chrono::milliseconds duration) {
    std::this_thread::sleep_for(duration);
}

}  // namespace tz4870
