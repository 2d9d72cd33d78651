#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tz4870 {

// The window a modal box or dialog belongs to. Opaque on purpose: the plain
// layers pass it through without knowing the toolkit. A null handle means
// "no owner", which some boxes of this program ask for explicitly.
struct ShellOwner {
    void* window = nullptr;
    explicit operator bool() const { return window != nullptr; }
};

enum class ShellButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class ShellIcon { None, Error, Warning, Information, Question };
enum class ShellAnswer { Ok, Cancel, Yes, No, Retry };

struct MessageBoxRequest {
    ShellOwner owner;
    std::string title;
    std::string text;  // UTF-8; "\n" breaks the line
    ShellButtons buttons = ShellButtons::Ok;
    ShellIcon icon = ShellIcon::None;
};

// Filters use the classic form "Text|pattern|Text|pattern||"; patterns within
// one entry are separated by ';'.
struct FileDialogRequest {
    ShellOwner owner;
    std::string defaultExtension;  // without the dot; appended when the name has none
    std::string initialName;       // file name or full path
    std::string initialFolder;     // empty: the dialog's own choice
    std::string filter;
    bool confirmOverwrite = false;  // save dialogs only
};

// What the print dialog is opened with.
struct PrintRequest {
    ShellOwner owner;
    bool landscape = false;
    int fromPage = 1;
    int toPage = 1;
    bool allowSelection = false;
    bool allowPrintToFile = false;
};

enum class PrintDuplex { None, LongSide, ShortSide };

// The printer and page the user confirmed, enough to set up the same printer
// again (the Qt side builds a QPrinter from it). An empty printerName with an
// outputFile prints to a PDF file.
struct PrintSettings {
    std::string printerName;
    std::string outputFile;
    bool landscape = false;
    std::string pageSizeId;  // e.g. "A4", "Letter"; empty: the printer's default
    double paperWidthMm = 0;
    double paperHeightMm = 0;
    double marginLeftMm = 0;
    double marginTopMm = 0;
    double marginRightMm = 0;
    double marginBottomMm = 0;
    int resolution = 0;  // dots per inch; 0: the printer's default
    int copies = 1;
    bool collate = true;
    bool color = true;
    PrintDuplex duplex = PrintDuplex::None;
};

enum class DialogResult { Ok, Cancel };

// Modal interaction and desktop services. Every call but Sleep runs on the
// user interface thread; a worker that needs to tell the user something posts
// to that thread first.
class Shell {
  public:
    virtual ~Shell() = default;

    virtual ShellAnswer ShowMessageBox(const MessageBoxRequest& request) = 0;
    // The chosen path (UTF-8), or nothing when cancelled.
    virtual std::optional<std::string> SaveFileDialog(const FileDialogRequest& request) = 0;
    virtual std::optional<std::string> OpenFileDialog(const FileDialogRequest& request) = 0;
    virtual std::optional<PrintSettings> PrintDialog(const PrintRequest& request) = 0;
    // Colours are 0x00BBGGRR, as the plots and the preferences keep them.
    virtual std::optional<std::uint32_t> PickColor(ShellOwner owner, std::uint32_t initial) = 0;
    // Runs an application dialog modally: `run` shows it and returns how it
    // was closed. A scripted shell answers in its place, so `name` says which
    // dialog was asked for.
    virtual DialogResult RunModal(std::string_view name, const std::function<DialogResult()>& run) = 0;
    // Opens the URL in the user's browser; false when nothing could open it.
    virtual bool OpenUrl(const std::string& url) = 0;
    // Blocks the calling thread; waits the hardware needs go through here so
    // that tests pass them instantly.
    virtual void Sleep(std::chrono::milliseconds duration) = 0;
};

}  // namespace tz4870
