#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/shell/Shell.h"

namespace tz4870 {

// The shell of the tests: every answer is queued in advance, every sleep is
// instant, and everything shown is recorded. When a queue is empty the shell
// gives the answer that commits to nothing: Cancel (or No) where the box
// offers it, OK for a lone OK button, cancel for every dialog.
class ScriptedShell : public Shell {
  public:
    struct ShownBox {
        MessageBoxRequest request;
        ShellAnswer answer = ShellAnswer::Ok;
    };
    enum class FileDialogKind { Save, Open };
    struct ShownFileDialog {
        FileDialogKind kind = FileDialogKind::Save;
        FileDialogRequest request;
    };
    struct ShownColorPicker {
        ShellOwner owner;
        std::uint32_t initial = 0;
    };

    // A printer that writes the page to a PDF file at 300 dots per inch, A4.
    static PrintSettings PdfPrinter(const std::string& path, bool landscape);

    void QueueAnswer(ShellAnswer answer);
    void QueueSavePath(std::optional<std::string> path);
    void QueueOpenPath(std::optional<std::string> path);
    void QueuePrint(std::optional<PrintSettings> settings);
    void QueueColor(std::optional<std::uint32_t> color);
    // Stands in for the user of the next modal dialog: sets its fields and
    // closes it (the dialog object is the caller's to reach).
    void QueueDialog(std::function<DialogResult()> user);
    void QueueDialog(DialogResult result);
    void SetOpenUrlResult(bool opened);

    // Called after a box has been recorded and answered, and on every sleep
    // (with the duration), so that a test can change the world at the moment
    // the program waits: plug a device in, advance a virtual clock.
    void OnMessageBox(std::function<void(const ShownBox&)> hook);
    void OnSleep(std::function<void(std::chrono::milliseconds)> hook);

    ShellAnswer ShowMessageBox(const MessageBoxRequest& request) override;
    std::optional<std::string> SaveFileDialog(const FileDialogRequest& request) override;
    std::optional<std::string> OpenFileDialog(const FileDialogRequest& request) override;
    std::optional<PrintSettings> PrintDialog(const PrintRequest& request) override;
    std::optional<std::uint32_t> PickColor(ShellOwner owner, std::uint32_t initial) override;
    DialogResult RunModal(std::string_view name, const std::function<DialogResult()>& run) override;
    bool OpenUrl(const std::string& url) override;
    void Sleep(std::chrono::milliseconds duration) override;

    std::vector<ShownBox> Boxes() const;
    std::vector<ShownFileDialog> FileDialogs() const;
    std::vector<PrintRequest> PrintRequests() const;
    std::vector<ShownColorPicker> ColorPickers() const;
    std::vector<std::string> ModalDialogs() const;
    std::vector<std::string> OpenedUrls() const;
    std::vector<std::chrono::milliseconds> Sleeps() const;
    std::chrono::milliseconds TotalSlept() const;
    // Answers still queued: a test that queued more than the program asked
    // for has found a box that was never shown.
    std::size_t PendingAnswers() const;
    void ClearRecords();

  private:
    mutable std::recursive_mutex mutex;
    std::deque<ShellAnswer> answers;
    std::deque<std::optional<std::string>> savePaths;
    std::deque<std::optional<std::string>> openPaths;
    std::deque<std::optional<PrintSettings>> prints;
    std::deque<std::optional<std::uint32_t>> colors;
    std::deque<std::function<DialogResult()>> dialogs;
    bool openUrlResult = true;
    std::function<void(const ShownBox&)> boxHook;
    std::function<void(std::chrono::milliseconds)> sleepHook;

    std::vector<ShownBox> boxes;
    std::vector<ShownFileDialog> fileDialogs;
    std::vector<PrintRequest> printRequests;
    std::vector<ShownColorPicker> colorPickers;
    std::vector<std::string> modalDialogs;
    std::vector<std::string> openedUrls;
    std::vector<std::chrono::milliseconds> sleeps;
};

}  // namespace tz4870
