#pragma once

#include <optional>
#include <string>

#include "datafiles/DataFileReader.h"
#include "display/DisplayUnits.h"
#include "session/CaptureSession.h"

class QWidget;

namespace tz4870 {

class Shell;
struct FileDialogRequest;

// A data file shown in the display window: what it was recorded from, its
// name and how many of the codes it announced it held.
struct LoadedData {
    Recording recording;
    std::string name;
    LoadedCounts counts;
};

// File > Save Data, Load Data and Export CSV: the file dialogs, the data
// path they start from and remember, and the files themselves.
class DataFileCommands {
  public:
    // `dataPath` is the window's remembered path, read and updated here.
    DataFileCommands(Shell& shell, QWidget& window, CaptureSession& session, std::wstring& dataPath)
        : shell(shell), window(window), session(session), dataPath(dataPath) {}

    // The display window as a data file of the session's board.
    void OnSaveData(double refVoltage);
    // The file's codes in the display window and what they were recorded
    // from; nothing when the user cancelled or the file could not be read
    // (the reason shown), the display window then as it was.
    std::optional<LoadedData> OnLoadData();
    // The same for a file chosen elsewhere (the command line): no dialog.
    std::optional<LoadedData> LoadData(const std::string& chosen);
    // The display window with its times, in `units` of `scale` per code.
    void OnExportCsv(DisplayUnits units, double scale);

  private:
    std::optional<std::string> Ask(FileDialogRequest request, bool saving);
    // The chosen data file, remembered for the next start when the
    // preferences can hold its path (the user is told when not).
    std::wstring TakeDataPath(const std::string& chosen);
    void ShowError(const char* caption, const std::string& text);

    Shell& shell;
    QWidget& window;
    CaptureSession& session;
    std::wstring& dataPath;
};

}  // namespace tz4870
