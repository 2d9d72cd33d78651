#pragma once

#include <QString>

#include "platform/shell/Shell.h"

class QWidget;

namespace tz4870 {

// The desktop's own boxes and dialogs. A ShellOwner made here carries a
// QWidget pointer; null means a box without an owner window.
class QtShell : public Shell {
  public:
    static ShellOwner OwnerOf(QWidget* widget) { return ShellOwner{widget}; }
    static QWidget* WidgetOf(ShellOwner owner) { return static_cast<QWidget*>(owner.window); }
    // "Text|pattern|Text|pattern||" becomes "Text (pattern);;Text (pattern)":
    // Qt reads the patterns from the parentheses at the end of each entry.
    static QString ToQtFilter(const std::string& filter);

    ShellAnswer ShowMessageBox(const MessageBoxRequest& request) override;
    std::optional<std::string> SaveFileDialog(const FileDialogRequest& request) override;
    std::optional<std::string> OpenFileDialog(const FileDialogRequest& request) override;
    std::optional<PrintSettings> PrintDialog(const PrintRequest& request) override;
    std::optional<std::uint32_t> PickColor(ShellOwner owner, std::uint32_t initial) override;
    DialogResult RunModal(std::string_view name, const std::function<DialogResult()>& run) override;
    bool OpenUrl(const std::string& url) override;
    void Sleep(std::chrono::milliseconds duration) override;
};

}  // namespace tz4870
